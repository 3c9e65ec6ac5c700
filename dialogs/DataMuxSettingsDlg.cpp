#include "DataMuxSettingsDlg.h"

namespace {

const RoutingDialogLayout kDataMuxLayout{
    "Data Multiplexer Settings",
    "mux_setting_status_32x32",
    "Settings for sending the data from many connections to one connection",
    "Destination Connection",
    "Source Connections",
    "Select NMEA sentences to filter",
    ID_MUX_DESTINATION_CHOICE,
    ID_MUX_ANY_DATA,
    ID_MUX_SENTENCE,
    true,
};

} // namespace

CDataMuxSettingsDlg::CDataMuxSettingsDlg(wxWindow* parent, const std::vector<std::string>& captions,
                                         DataMuxSettings& settings, CForwardHistory& history)
    : CRoutingSettingsDlg(parent, kDataMuxLayout, captions, settings, history)
{
}
