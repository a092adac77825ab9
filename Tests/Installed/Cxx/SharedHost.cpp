#include <Vantor.h>

#include <mivo/mivo_interface.h>

int main() {
    mivo::MivoEvent event("start");
    event.add("seconds", 1.5);
    const bool telemetryWorks = std::string(event["seconds"]) == "1.5000";
    return !(telemetryWorks && VantorGameController_Init("", "") && VantorGameController_Remove());
}
