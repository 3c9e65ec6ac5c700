#include "WorkspaceLog.h"

#include <array>
#include <string_view>

#include "Connection.h"
#include "NmeaParser.h"

bool IsSimulatorSentence(const std::string& line)
{
    static constexpr std::array<std::string_view, 8> kHeads = {"$GPRMC", "$GPHDT", "$GPGSA", "$GPGLL",
                                                               "$GPGGA", "$GPVTG", "$GPZDA", "$GPGSV"};
    const std::string_view head = std::string_view(line).substr(0, 6);
    for (std::string_view known : kHeads)
        if (head == known)
            return true;
    return false;
}

bool ParseAndDescribe(const std::string& line, std::string& description, std::string& error)
{
    std::string working = line;
    working += "\r\n";
    const std::size_t start = working.find('$');
    const std::string_view sentence =
        std::string_view(working).substr(start == std::string::npos ? 0 : start);

    // One parser per thread, built once: a parser makes an object of every
    // sentence kind, far more work than parsing one line.
    thread_local CNmeaParser parser;
    parser.SetSentence(sentence);
    if (parser.Parse() != 1) {
        error = "Could not parse. Error: " + parser.GetError() + "\n";
        return false;
    }
    const std::string& plain = parser.GetPlainText();
    if (!plain.empty())
        description = plain + "\r\n";
    return true;
}

void LogAndDescribe(CConnection& connection, const std::string& line)
{
    if (connection.m_bLogRaw)
        connection.LogRaw(line);

    // Nothing below is needed when neither log that takes descriptions is on.
    const bool parsedLog = connection.m_bLogParsed;
    const bool combinedLog = connection.m_bLogCombined;
    if (!parsedLog && !combinedLog)
        return;

    std::string description;
    std::string error = kNotParsedText;
    const bool parsed = IsSimulatorSentence(line) && ParseAndDescribe(line, description, error);
    const std::string& logged = parsed ? description : error;

    if (parsedLog)
        connection.LogParsed(logged);
    if (combinedLog) {
        connection.LogCombined(line);
        connection.LogCombined(logged);
    }
}
