/* A game in plain C. The launcher starts it as: <game port> <launcher> <AIR client> <what was asked for> */

#include <Vantor.h>

#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>

/* The callbacks run on the library's thread. They only wake main, which removes the controller. */
static void OnExit(void* gameOver) {
    sem_post(gameOver);
}

static void OnChat(void* gameOver, const char* text) {
    printf("game:     chat from the AIR client: %s\n", text ? text : "");
    sem_post(gameOver);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "%s is started by the launcher\n", argv[0]);
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("game:     started for %s\n", argc > 4 ? argv[4] : "nobody");

    sem_t gameOver;
    sem_init(&gameOver, 0, 0);
    VantorGameController_Init(argv[2], argv[3]);
    VantorGameController_SetExitCallback(&gameOver, OnExit);
    VantorGameController_SetReceiveChatMessageCallback(&gameOver, OnChat);

    int ok = VantorGameController_Start(atoi(argv[1])) && VantorGameController_SendGameLaunchedMessage() &&
             VantorGameController_SendGameConnectedToServerMessage() &&
             VantorGameController_SendChatMessage("Anyone there?");
    if (ok) {
        sem_wait(&gameOver);
        puts("game:     shutting down");
        ok = VantorGameController_SendShutdownMessage();
    }
    VantorGameController_Remove();
    return !ok;
}
