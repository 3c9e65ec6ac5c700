#include "GPSSimApp.h"

#include <csignal>
#include <sys/resource.h>

#include "GPSSimContext.h"

CGPSSimMainFrame* StartMainWindow(const NetworkStatus& network, const MainFrameSettings& settings)
{
    CGPSSimContext& context = TheContext();
    if (!network.IsOk()) {
        context.ShowError(nullptr, "Network manager couldnot be initialized. Network related activity might not work.");
        context.m_bNetworkAvailable = false;
    } else {
        context.m_bNetworkAvailable = true;
    }
    auto* frame = new CGPSSimMainFrame(nullptr, wxID_ANY, context.GetTitle(), wxDefaultPosition, wxDefaultSize,
                                       settings);
    frame->Show();
    return frame;
}

bool CGPSSimApp::OnInit()
{
    // A peer that goes away while a socket writes must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Every connection keeps a few descriptors (its sockets' wake-ups among
    // them): allow as many as the system lets a user have, not the
    // desktop's default of 1024.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    m_pNetworkStatus = std::make_unique<NetworkStatus>();
    m_pMainFrame = StartMainWindow(*m_pNetworkStatus);
    return true;
}

int CGPSSimApp::OnExit()
{
    m_pNetworkStatus.reset();
    m_pMainFrame = nullptr;
    return 0;
}
