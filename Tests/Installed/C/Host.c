#include <Vantor.h>

#include <stdio.h>

static int gLastError = -1;

static void OnError(void* userData, int type, const char* message) {
    (void)userData;
    (void)message;
    gLastError = type;
}

int main(void) {
    Vantor_Init("installed");
    /* Port 0 is any free one. No process has an empty path, so nothing is killed. */
    const int opened = VantorServerController_Init("", 0, "", 0, "", 0, NULL, NULL, OnError, NULL);
    const int found = VantorServerController_VerifyAllNeededFilesExist();
    VantorServerController_Remove();
    Vantor_Remove();

    const int logged = remove("Logs/Vantor Logs/vantor-installed.log") == 0;
    printf("opened %d, found %d, error %d, logged %d\n", opened, found, gLastError, logged);
    return !(opened && !found && gLastError == VANTORERRORTYPE_GENERIC && logged);
}
