// Lines per second through a workspace's logging of sent lines with the
// raw, parsed and combined logs all on: each line is appended to real files
// in a temporary folder (each log opened and closed per entry) and, for the
// simulator's kinds, parsed and described with the thread's parser.
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Connection.h"
#include "TempDir.h"
#include "WorkspaceLog.h"

namespace {

// The sentences of a Navika-100 receiver's log (gpsd regression logs,
// BSD-2-Clause), each with its CR LF, as a simulated or played connection
// sends them.
std::vector<std::string> ReceiverLines()
{
    std::vector<std::string> lines;
    std::ifstream in(QUARN_TESTDATA_DIR "/nmea-logs/navika-100-fix.log");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] != '$')
            continue;
        lines.push_back(line + "\r\n");
    }
    return lines;
}

void BM_WorkspaceLogAndDescribe(benchmark::State& state)
{
    const std::vector<std::string> lines = ReceiverLines();
    if (lines.empty()) {
        state.SkipWithError("no receiver log");
        return;
    }
    TempDir folder;
    CConnection connection("Bench");
    connection.m_sRawLogPath = folder.File("raw.txt");
    connection.m_sParsedLogPath = folder.File("parsed.txt");
    connection.m_sCombinedLogPath = folder.File("combined.txt");
    connection.m_bLogRaw = true;
    connection.m_bLogParsed = true;
    connection.m_bLogCombined = true;

    std::size_t next = 0;
    for (auto _ : state) {
        LogAndDescribe(connection, lines[next]);
        next = (next + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lines");
}
BENCHMARK(BM_WorkspaceLogAndDescribe);

// The same lines through the parse and description alone, to tell the
// parsing apart from the file writes.
void BM_WorkspaceParseAndDescribe(benchmark::State& state)
{
    const std::vector<std::string> lines = ReceiverLines();
    if (lines.empty()) {
        state.SkipWithError("no receiver log");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        std::string description;
        std::string error;
        if (IsSimulatorSentence(lines[next]))
            benchmark::DoNotOptimize(ParseAndDescribe(lines[next], description, error));
        next = (next + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lines");
}
BENCHMARK(BM_WorkspaceParseAndDescribe);

} // namespace
