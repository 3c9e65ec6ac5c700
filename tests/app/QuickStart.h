#pragma once
// How the window tests start the main window: as the program does, without
// the splash's waits, with the given help book, and with an update check
// that asks a port where nothing answers.
//
// Threads: GUI thread.

#include <chrono>
#include <string>

#include "GPSSimMainFrame.h"
#include "LocalHttpServer.h"

inline MainFrameSettings QuickStart(const std::string& helpBook = DefaultHelpBookPath())
{
    using namespace std::chrono_literals;
    MainFrameSettings settings;
    settings.splashTime = 0ms;
    settings.startupPause = 0ms;
    settings.helpBookPath = helpBook;
    settings.updateCheck.versionPageUrl = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gpssim_latest_rel.php";
    return settings;
}
