#pragma once
// "Data Multiplexer Settings": which connection receives (the choice) what
// the other connections send (the list). Edits the multiplexer record as
// CRoutingSettingsDlg describes; its sentence filter counts only when
// multiplexing starts.
//
// Threads: GUI thread only.

#include <string>
#include <vector>

#include "RoutingSettingsDlg.h"

enum DataMuxSettingsDlgId : int {
    ID_MUX_DESTINATION_CHOICE = 6309,
    ID_MUX_ANY_DATA = 6310,
    ID_MUX_SENTENCE = 6311,
};

class CDataMuxSettingsDlg : public CRoutingSettingsDlg {
public:
    CDataMuxSettingsDlg(wxWindow* parent, const std::vector<std::string>& captions, DataMuxSettings& settings,
                        CForwardHistory& history);
};
