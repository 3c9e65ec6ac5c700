#pragma once
// "Data Forward [IMUX] Settings": which connection's received sentences are
// forwarded (the choice), to which connections (the list), and which
// sentence kinds pass ("Any data" or the six boxes). Edits the forwarding
// record as CRoutingSettingsDlg describes.
//
// Threads: GUI thread only.

#include <string>
#include <vector>

#include "RoutingSettingsDlg.h"

enum DataForwardDlgId : int {
    ID_FORWARD_SOURCE_CHOICE = 6272,
    ID_FORWARD_ANY_DATA = 6275,
    ID_FORWARD_SENTENCE = 6276,
};

class CDataForwardDlg : public CRoutingSettingsDlg {
public:
    CDataForwardDlg(wxWindow* parent, const std::vector<std::string>& captions, DataMuxSettings& settings,
                    CForwardHistory& history);
};
