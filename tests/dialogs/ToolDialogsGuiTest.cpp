// The four tool dialogs on a real display, driven through their controls:
// the connection information, the CRC calculator, the logger settings with
// real files, a FIFO and a folder, and the sentence selection.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <glib-object.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ConnInfoDlg.h"
#include "Connection.h"
#include "ControlInput.h"
#include "CrcCalculatorDlg.h"
#include "DialogImages.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GuiTestHarness.h"
#include "LoggerSettingsDlg.h"
#include "SelectNmeaSentencesDlg.h"
#include "SimulationEngine.h"
#include "TempDir.h"
#include "ToolDialogRules.h"
#include "WorkspaceLog.h"

namespace {

void ClickTitleBarClose(wxDialog& dialog)
{
    dialog.Close(false);
}

// Handles events while a file chooser lives until it has read its folder,
// for at most 5 s: the toolkit reads the folder in the background, and a
// chooser that goes before that has finished makes the toolkit complain
// later (on a loaded machine).
bool WaitForItsFolder(wxDialog& chooser)
{
    bool read = false;
    const gulong handler = g_signal_connect_swapped(chooser.GetHandle(), "current-folder-changed",
                                                    G_CALLBACK(+[](bool* flag) { *flag = true; }), &read);
    PumpUntil([&read] { return read; });
    g_signal_handler_disconnect(chooser.GetHandle(), handler);
    return read;
}

class ToolDialogsGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadDialogImages(); }
};

} // namespace

// Connection information --------------------------------------------------------

TEST_F(ToolDialogsGui, ConnectionInformationShowsTheRecordsTexts)
{
    const struct Case {
        const char* screenshot;
        ConnectionType type;
        const char* typeText;
        const char* comPort;
        std::string detail;
    } cases[] = {
        {"serial", CONN_SERIAL, "Serial Port", "7", std::string(65, ' ')},
        {"tcp-client", CONN_TCP_CLIENT, "TCP/IP Client", "", "127.0.0.1@9090" + std::string(60, ' ')},
        {"http", CONN_HTTP, "Http", "", "http://127.0.0.1:8080/track.php" + std::string(60, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        CConnection connection("Boat_1");
        connection.SetComSettings(7, 9600, 8, 1.5, 'E');
        connection.m_nType = c.type;
        connection.m_sCaption = std::string("Boat_1@") + c.screenshot;
        connection.SetServerIp("127.0.0.1");
        connection.SetPortText("9090");
        connection.SetHttpServer("http://bob:secret@127.0.0.1:8080");
        connection.SetHttpPage("/track.php");
        connection.m_bConnected = c.type == CONN_TCP_CLIENT;

        CConnInfoDlg dialog(nullptr, connection);
        EXPECT_EQ(Utf8(dialog.GetTitle()), connection.m_sCaption);
        EXPECT_EQ(Utf8(dialog.m_oNameValue->GetLabel()), "Boat_1");
        EXPECT_EQ(Utf8(dialog.m_oTypeValue->GetLabel()), c.typeText);
        EXPECT_EQ(Utf8(dialog.m_oStatusValue->GetLabel()),
                  c.type == CONN_TCP_CLIENT ? "Connected" : "Disconnected");
        EXPECT_EQ(Utf8(dialog.m_oConnectionToValue->GetLabel()), c.detail);
        if (c.type == CONN_SERIAL) {
            EXPECT_EQ(Utf8(dialog.m_oComPortValue->GetLabel()), "7");
            EXPECT_EQ(Utf8(dialog.m_oBaudRateValue->GetLabel()), "9600");
            EXPECT_EQ(Utf8(dialog.m_oStopBitsValue->GetLabel()), "1.5");
            EXPECT_EQ(Utf8(dialog.m_oParityValue->GetLabel()).substr(0, 5), "Even ");
        } else {
            EXPECT_EQ(Utf8(dialog.m_oComPortValue->GetLabel()), std::string(65, ' '));
            EXPECT_EQ(Utf8(dialog.m_oBaudRateValue->GetLabel()), "");
        }
        EXPECT_EQ(dialog.m_oTypeValue->GetForegroundColour(), TheContext().GetUiColour());
        EXPECT_EQ(dialog.m_oConnectionToValue->GetForegroundColour(), TheContext().GetUiColour());
        dialog.Centre(wxBOTH);
        dialog.Show();
        PumpFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath(std::string("connection-info-") + c.screenshot)));
        dialog.Hide();
    }
}

TEST_F(ToolDialogsGui, ConnectionInformationEndsWithItsOwnOkOrCancel)
{
    CConnection connection("Gps");
    CConnInfoDlg dialog(nullptr, connection);
    EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& d) { ClickButton(d, ID_CONN_INFO_OK); }), ID_CONN_INFO_OK);
    EXPECT_EQ(ShowModalAndDo(dialog, ClickTitleBarClose), wxID_CANCEL);
}

// CRC calculator ---------------------------------------------------------------------

TEST_F(ToolDialogsGui, CrcCalculatorComputesResetsAndCloses)
{
    CCrcCalculatorDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "CRC calculator");
    EXPECT_FALSE(dialog.m_oResultText->IsEditable());
    const struct {
        const char* sentence;
        const char* sum;
    } cases[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", "*47"},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", "*47"},
        {"abc", "*60"},
        {"", "*00"},
    };
    for (const auto& c : cases) {
        dialog.m_oSentenceText->SetValue(wxString::FromUTF8(c.sentence));
        ASSERT_TRUE(ClickButton(dialog, ID_CRC_CALCULATE));
        EXPECT_EQ(dialog.m_oResultText->GetValue(), c.sum) << c.sentence;
    }
    // A typed character beyond ASCII takes part with its bytes.
    dialog.m_oSentenceText->SetValue(wxString::FromUTF8("\xC3\xA9"));
    ClickButton(dialog, ID_CRC_CALCULATE);
    EXPECT_EQ(dialog.m_oResultText->GetValue(), "*6A");

    dialog.m_oSentenceText->SetValue("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    ClickButton(dialog, ID_CRC_CALCULATE);
    dialog.Centre(wxBOTH);
    dialog.Show();
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("crc-calculator")));
    dialog.Hide();

    ClickButton(dialog, ID_CRC_RESET);
    EXPECT_EQ(dialog.m_oSentenceText->GetValue(), "");
    EXPECT_EQ(dialog.m_oResultText->GetValue(), "");
    ClickButton(dialog, ID_CRC_CALCULATE);
    EXPECT_EQ(dialog.m_oResultText->GetValue(), "*00");

    EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& d) { ClickButton(d, ID_CRC_CLOSE); }), wxID_CANCEL);
    EXPECT_EQ(ShowModalAndDo(dialog, ClickTitleBarClose), wxID_CANCEL);
}

// Logger settings ------------------------------------------------------------------------

namespace {

// A "Browse" that answers with a path and remembers what it was asked.
struct ScriptedChooser {
    std::string answer;
    std::vector<LogBrowseChoice> asked;
    LogPathChooser Chooser()
    {
        return [this](wxWindow*, const LogBrowseChoice& choice) {
            asked.push_back(choice);
            return answer;
        };
    }
};

} // namespace

TEST_F(ToolDialogsGui, LoggerOfANewConnectionRefusesApplyAndCancelChangesNothing)
{
    CConnection connection("Boat");
    connection.m_sCaption = "Boat@COM3";
    CLoggerSettingsDlg dialog(nullptr, connection);
    EXPECT_EQ(dialog.GetTitle(), "Logger");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(dialog.m_aLogBoxes[i]->IsChecked());
        EXPECT_EQ(dialog.m_aPathTexts[i]->GetValue(), "");
        EXPECT_FALSE(dialog.m_aPathTexts[i]->IsEditable()) << "a path comes only from Browse";
    }
    const int result = ShowModalAndDo(dialog, [](wxDialog& d) {
        ClickButton(d, wxID_OK);
        EXPECT_TRUE(d.IsModal()) << "Apply with every log off keeps the dialog open";
        ClickButton(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, kNoLoggingOptionMessage);
    EXPECT_FALSE(AnyLogOn(connection));
}

TEST_F(ToolDialogsGui, LoggerBrowseCreatesTheFileAndLogsAtOnceAndCancelKeepsIt)
{
    TempDir dir;
    CConnection connection("Boat");
    connection.m_sCaption = "Boat@COM3";
    const std::string raw = dir.File("Boat@COM3_RawNMEALog.txt");
    ScriptedChooser chooser{raw, {}};
    CLoggerSettingsDlg dialog(nullptr, connection);
    dialog.SetPathChooser(chooser.Chooser());

    const int result = ShowModalAndDo(dialog, [&](wxDialog& d) {
        ClickButton(d, ID_LOGGER_BROWSE_RAW);
        ClickButton(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].defaultName, "Boat@COM3_RawNMEALog.txt");
    EXPECT_EQ(chooser.asked[0].message, "Log file path for Raw NMEA sentences");
    EXPECT_TRUE(std::filesystem::is_regular_file(raw)) << "the chosen file is created";
    EXPECT_TRUE(dialog.m_aLogBoxes[0]->IsChecked());
    EXPECT_EQ(Utf8(dialog.m_aPathTexts[0]->GetValue()), raw);
    EXPECT_TRUE(connection.m_bLogRaw) << "Cancel keeps the log on";
    EXPECT_EQ(connection.m_sRawLogPath, raw);
    EXPECT_TRUE(MessageBoxesShown().empty());

    const std::string line = "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68\r\n";
    LogAndDescribe(connection, line);
    EXPECT_EQ(ReadFile(raw), line);

    // Reopened, the dialog shows the log; unchecking turns it off at once
    // and keeps the path; checking again turns it back on.
    CLoggerSettingsDlg again(nullptr, connection);
    EXPECT_TRUE(again.m_aLogBoxes[0]->IsChecked());
    EXPECT_EQ(Utf8(again.m_aPathTexts[0]->GetValue()), raw);
    Click(again.m_aLogBoxes[0], false);
    EXPECT_FALSE(connection.m_bLogRaw);
    EXPECT_EQ(connection.m_sRawLogPath, raw);
    Click(again.m_aLogBoxes[0], true);
    EXPECT_TRUE(connection.m_bLogRaw);
    again.Centre(wxBOTH);
    again.Show();
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(SaveScreenshot(&again, ScreenshotPath("logger-settings")));
}

TEST_F(ToolDialogsGui, LoggerBrowseRefusesAFifoAndAFolder)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.Path().string()}) {
        SCOPED_TRACE(path);
        Dialogs().Reset();
        CConnection connection("Boat");
        connection.m_sCaption = "Boat";
        ScriptedChooser chooser{path, {}};
        CLoggerSettingsDlg dialog(nullptr, connection);
        dialog.SetPathChooser(chooser.Chooser());
        ASSERT_TRUE(ClickButton(dialog, ID_LOGGER_BROWSE_COMBINED));
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(chooser.asked[0].defaultName, "Boat_GPSLog.txt");
        const DialogRecords boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, RefusedLogPathMessage(path));
        EXPECT_FALSE(dialog.m_aLogBoxes[2]->IsChecked());
        EXPECT_EQ(dialog.m_aPathTexts[2]->GetValue(), "");
        EXPECT_FALSE(connection.m_bLogCombined) << "the log stays off";
        EXPECT_EQ(connection.m_sCombinedLogPath, "");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(ToolDialogsGui, LoggerBoxWithoutAPathShowsItsMessageAndStaysOff)
{
    CConnection connection("Boat");
    // A stored path whose log is off is not shown.
    connection.SetLogPaths("/tmp/stored-raw.txt", "", "");
    CLoggerSettingsDlg dialog(nullptr, connection);
    const char* messages[] = {
        "There is no log file path set. Please set file path to log RAW NMEA.",
        "There is no log file path set. Please set file path to log Parsed NMEA.",
        "There is no log file path set. Please set file path to log sent/generated NMEA sentences.",
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Dialogs().Reset();
        EXPECT_EQ(dialog.m_aPathTexts[i]->GetValue(), "");
        Click(dialog.m_aLogBoxes[i], true);
        const DialogRecords boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, messages[i]);
        EXPECT_FALSE(dialog.m_aLogBoxes[i]->IsChecked());
    }
    EXPECT_FALSE(AnyLogOn(connection));
}

TEST_F(ToolDialogsGui, LoggerFileDialogProposesTheCaptionsFileInTheWorkingDirectory)
{
    {
        const LogBrowseChoice choice = LogBrowseChoiceOf(LogKind::Raw, "Boat@COM3");
        const std::unique_ptr<wxFileDialog> fileDialog = NewLogFileDialog(nullptr, choice);
        EXPECT_TRUE(WaitForItsFolder(*fileDialog)) << "the chooser read its folder";
        EXPECT_EQ(fileDialog->GetMessage(), "Log file path for Raw NMEA sentences");
        EXPECT_EQ(fileDialog->GetFilename(), "Boat@COM3_RawNMEALog.txt");
        EXPECT_EQ(fileDialog->GetWildcard(), "NMEA and TXT files (*.NMEA;*.txt)|*.NMEA;*.txt");
        EXPECT_EQ(fileDialog->GetDirectory(), wxGetCwd());
        EXPECT_TRUE(fileDialog->HasFlag(wxFD_SAVE));
        EXPECT_TRUE(fileDialog->HasFlag(wxFD_OVERWRITE_PROMPT));
    }
    // One file chooser after the other, with the toolkit's events handled
    // in between, as a user's choosers come: GTK's chooser complains when
    // another is created before what the last one left behind has run.
    PumpFor(std::chrono::milliseconds(10));

    // The dialog's own Browse shows it; cancelled, nothing changes.
    CConnection connection("Boat");
    connection.m_sCaption = "Boat@COM3";
    CLoggerSettingsDlg dialog(nullptr, connection);
    Dialogs().QueueAnswer(wxID_CANCEL);
    {
        const WhileDialogOpen read([](wxDialog& chooser) { EXPECT_TRUE(WaitForItsFolder(chooser)) << "it read its folder"; });
        ClickButton(dialog, ID_LOGGER_BROWSE_PARSED);
    }
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].className, "wxFileDialog");
    EXPECT_FALSE(connection.m_bLogParsed);
    EXPECT_FALSE(dialog.m_aLogBoxes[1]->IsChecked());
}

// Select NMEA sentences ---------------------------------------------------------------------

TEST_F(ToolDialogsGui, SelectionIsWrittenOnOkOnly)
{
    CConnection connection("Boat");
    connection.m_sCaption = "Boat@COM3";
    const std::array<bool, 6> onlyRmc{true, false, false, false, false, false};
    ASSERT_EQ(ReadSelection(connection.m_oSentences), onlyRmc) << "a new connection selects RMC only";

    CSelectNmeaSentencesDlg dialog(nullptr, connection.m_oSentences, connection.GetCaption());
    EXPECT_EQ(dialog.GetTitle(), "Select NMEA Sentences");
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dialog.m_aSentenceBoxes[i]->GetLabel(), kSelectableSentenceLabels[i]);
        EXPECT_EQ(dialog.m_aSentenceBoxes[i]->IsChecked(), onlyRmc[i]);
    }
    dialog.Centre(wxBOTH);
    dialog.Show();
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("select-nmea-sentences")));
    dialog.Hide();

    // Checking ZDA and leaving by Cancel or the title bar writes nothing.
    const std::function<void(wxDialog&)> leaves[] = {[](wxDialog& d) { ClickButton(d, wxID_CANCEL); },
                                                     ClickTitleBarClose};
    for (const auto& leave : leaves) {
        dialog.m_aSentenceBoxes[5]->SetValue(true);
        EXPECT_EQ(ShowModalAndDo(dialog, leave), wxID_CANCEL);
        EXPECT_EQ(ReadSelection(connection.m_oSentences), onlyRmc);
    }

    // Ok writes every box; an empty selection is accepted without a word.
    for (const std::array<bool, 6>& wanted :
         {std::array<bool, 6>{false, true, true, false, true, true}, std::array<bool, 6>{}}) {
        for (std::size_t i = 0; i < 6; ++i)
            dialog.m_aSentenceBoxes[i]->SetValue(wanted[i]);
        EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& d) { ClickButton(d, wxID_OK); }), wxID_OK);
        EXPECT_EQ(ReadSelection(connection.m_oSentences), wanted);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

namespace {

// A window stand-in for a simulation: the test takes the outbox itself.
// It holds what the engine reads of the program.
class QuietSimulationSink : public ISimulationSink {
public:
    void PostSimulationOutput(std::shared_ptr<CSimulationOutbox>) override {}
    CSharedSatelliteDop satellites;
    CRoutingState routing;
};

// The heads ("$GPRMC") of the next lines of a running simulation, at least
// count of them (fewer when 5 s pass first).
std::vector<std::string> NextHeads(CSimulationEngine& engine, std::size_t count)
{
    std::vector<std::string> heads;
    PumpUntil([&] {
        for (const std::string& line : engine.Outbox()->Take().lines)
            heads.push_back(line.substr(0, 6));
        return heads.size() >= count;
    });
    return heads;
}

} // namespace

TEST_F(ToolDialogsGui, RunningSimulationFollowsTheSelectionFromOkOn)
{
    CConnection connection("Boat");
    connection.m_sCaption = "Boat";
    SimulationInputs inputs;
    inputs.startLatitude = 48.1;
    inputs.startLongitude = 11.5;
    inputs.tracking = false;
    inputs.periodMs = 40;
    inputs.sendToConnection = false;
    QuietSimulationSink sink;
    CSimulationEngine engine(connection, std::make_shared<CSimulationInputs>(inputs), sink.satellites, sink.routing,
                             sink);
    ASSERT_TRUE(engine.Start());
    const auto only = [](const std::vector<std::string>& heads, const char* head) {
        return !heads.empty() && std::all_of(heads.begin(), heads.end(), [&](const auto& h) { return h == head; });
    };
    EXPECT_TRUE(only(NextHeads(engine, 3), "$GPRMC"));

    // Boxes changed but not confirmed change nothing.
    CSelectNmeaSentencesDlg dialog(nullptr, connection.m_oSentences, connection.GetCaption());
    dialog.m_aSentenceBoxes[0]->SetValue(false);
    dialog.m_aSentenceBoxes[5]->SetValue(true);
    EXPECT_TRUE(only(NextHeads(engine, 3), "$GPRMC"));

    // Ok: the run goes on with ZDA only, without a restart.
    EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& d) { ClickButton(d, wxID_OK); }), wxID_OK);
    std::vector<std::string> heads;
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> more = NextHeads(engine, 1);
        heads.insert(heads.end(), more.begin(), more.end());
        return !heads.empty() && heads.back() == "$GPZDA";
    }));
    EXPECT_TRUE(only(NextHeads(engine, 3), "$GPZDA"));
    EXPECT_TRUE(engine.IsRunning());
    engine.Stop();
}
