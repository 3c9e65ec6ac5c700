/*
 * Hands what a source panel produced on in one call: lines to the host, multiplexed lines and
 * status to the main window.
 */
#include "SourcePanelHost.h"

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "TextCommandEvent.h"

void PassOnSourceOutput(ISourcePanelHost* host, const std::string& caption, const std::vector<std::string>& lines,
                        const std::vector<std::string>& multiplexed, const std::string& status)
{
    if (!lines.empty() && host)
        host->ShowSimulatedLines(lines);
    for (const std::string& line : multiplexed)
        PostBytesToMainFrame(ID_MULTIPLEX_DATA, line, -1);
    // An empty status posts nothing.
    if (!status.empty())
        TheContext().PostConnectionEvent(ID_SIMULATION_INFO, caption, status, -1);
}
