#pragma once
// The application object: decides whether network functions can be used,
// creates the main window and shows it. There is no command line: program
// arguments are neither parsed nor used.

#include <memory>

#include <wx/app.h>

#include "GPSSimMainFrame.h"
#include "NetworkStatus.h"

class CGPSSimApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // Whether the network can be used and the computer is online; null
    // before OnInit and after OnExit.
    const NetworkStatus* GetNetworkStatus() const { return m_pNetworkStatus.get(); }

private:
    CGPSSimMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<NetworkStatus> m_pNetworkStatus;
};

// The start-up behind OnInit: records in the global context whether the
// network can be used (an error box first when it cannot), creates the
// main window with the product title and shows it.
CGPSSimMainFrame* StartMainWindow(const NetworkStatus& network,
                                  const MainFrameSettings& settings = MainFrameSettings());

// wxGetApp(), defined by the program's entry point only: code of the
// libraries must not call it (the tests run another application object).
wxDECLARE_APP(CGPSSimApp);
