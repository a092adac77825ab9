/*
 * A patcher, built as "patcher.dylib". It knows one version, which it installs by moving the folder
 * "Downloads/1.1" to "Versions/1.1", a quarter of the way for each look at the progress.
 *
 * VantorPatcherFunctions in Vantor.h describes the functions. The launcher needs all twenty.
 */

#include <glob.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#define VERSION "1.1"

static int gPercent = -1; /* Negative while no install is under way. */

static int Answer(char* buffer, int size, const char* text) {
    return snprintf(buffer, (size_t)size, "%s", text) < size;
}

/* The game is the only file of its version's folder. A request is compared, never made part of a path. */
int GameVersionToPath(const char* version, char* pathOut, int size) {
    glob_t files;
    if (strcmp(version, VERSION) != 0 || glob("Versions/" VERSION "/*", 0, NULL, &files) != 0)
        return 0;
    const int fits = Answer(pathOut, size, files.gl_pathv[0]);
    globfree(&files);
    return fits;
}

int InstallGameVersion(const char* request) {
    gPercent = request && strcmp(request, VERSION) == 0 ? 0 : -1;
    return gPercent == 0;
}

int CancelInstallGame(void) {
    gPercent = -1;
    return 1;
}

int GetInstallGameProgress(char* buffer, int size) {
    if (gPercent >= 0 && gPercent < 100 && (gPercent += 25) == 100) {
        mkdir("Versions", 0777);
        if (rename("Downloads/" VERSION, "Versions/" VERSION) != 0)
            gPercent = -1;
    }
    return gPercent >= 0 && snprintf(buffer, (size_t)size, "%d%%", gPercent) < size;
}

int EnumerateInstalledGameVersions(char* buffer, int size) {
    char game[1024];
    return GameVersionToPath(VERSION, game, sizeof game) && Answer(buffer, size, "[\"" VERSION "\"]");
}

int EnumerateLatestGameVersions(const char* request, char* buffer, int size) {
    return strcmp(request, "live") == 0 && Answer(buffer, size, "[\"" VERSION "\"]");
}

/* What this patcher does not offer. The AIR client then gets an empty text or "[]". */
#pragma GCC diagnostic ignored "-Wunused-parameter"
/* clang-format off */
int PreviewGameVersion(const char* request) { return 0; }
int CancelPreviewGame(void) { return 0; }
int GetPreviewGameProgress(char* buffer, int size) { return 0; }
int UninstallGameVersion(const char* request) { return 0; }
int CancelUninstallGame(void) { return 0; }
int GetUninstallGameProgress(char* buffer, int size) { return 0; }
int PreviewUninstallGameVersion(const char* request) { return 0; }
int CancelPreviewUninstallGame(void) { return 0; }
int GetPreviewUninstallGameProgress(char* buffer, int size) { return 0; }
int EnumerateUninstallableGameVersions(char* buffer, int size) { return 0; }
int InstalledGameVersionSize(char* buffer, int size) { return 0; }
int InstalledGameVersionSizeProgress(char* buffer, int size) { return 0; }
int CancelInstalledGameVersionSize(void) { return 0; }
int KeepInstalledVersions(const char* request, char* buffer, int size) { return 0; }
