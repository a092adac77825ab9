// Calls into each module, and through them into each library that they need at link time.

#include <cstdio>
#include <cstdlib>

#include <Vantor/Vantor.h>
#include <ZorvCrypto/Blowfish.h>
#include <ZorvDiagnostics/SIMDLevel.h>
#include <ZorvFileSystem/Compression/Gzip.h>
#include <ZorvFileSystem/Compression/Lzf.h>
#include <ZorvFileSystem/Config/Config.h>
#include <ZorvMath/Transforms/Matrix44.h>
#include <ZorvTelemetry/Tolvik.h>
#include <ZorvText/Translation/Translation.h>

#define CHECK(condition) ((condition) ? void() : (std::puts("Failed: " #condition), std::exit(1)))

int main() {
    CHECK(Zorv::WriteConfigInt("Installed.cfg", "Video", "Width", 640));
    CHECK(Zorv::GetConfigInt("Installed.cfg", "video", "width", 0, false) == 640);

    const char line[] = R"(tr "quit" = "Quitter")";
    CHECK(Zorv::Translation::Table().Load(line, sizeof line - 1));

    const uint8 zeros[64] = {};
    uint8 packed[64];
    uint32 room = sizeof packed;
    CHECK(Zorv::GzipBuffer(packed, room, zeros, sizeof zeros) == 0);
    CHECK(Zorv::LzfCompress(packed, room, zeros, sizeof zeros));

    const uint32 iv[2] = {};
    uint32 block[2] = {};
    Zorv::Blowfish(zeros, 8, iv).EncryptBlock(block);
    CHECK(block[0] == 0x4EF99745);

    CHECK(Zorv::Matrix44::IdentityZBack.GetTranslation().z == -1);
    CHECK(Zorv::GetSIMDLevel() >= Zorv::kSIMDSSE2);
    CHECK(!Zorv::Tolvik::IsInitialized());
    CHECK(VantorGameController_Init("", "") && VantorGameController_Remove());
}
