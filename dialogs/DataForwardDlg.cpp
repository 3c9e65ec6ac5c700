#include "DataForwardDlg.h"

namespace {

const RoutingDialogLayout kDataForwardLayout{
    "Data Forward [IMUX] Settings",
    "imux_setting_status_32x32",
    "Settings for sending the data from one connection to other connections",
    "Source Connection",
    "Destination Connections",
    "Select NMEA sentences to forward",
    ID_FORWARD_SOURCE_CHOICE,
    ID_FORWARD_ANY_DATA,
    ID_FORWARD_SENTENCE,
    false,
};

} // namespace

CDataForwardDlg::CDataForwardDlg(wxWindow* parent, const std::vector<std::string>& captions,
                                 DataMuxSettings& settings, CForwardHistory& history)
    : CRoutingSettingsDlg(parent, kDataForwardLayout, captions, settings, history)
{
}
