// The legacy view's control handlers, its links and its sending side.

#include "GPSSimView.h"

void CGPSSimView::SelectSendMode(ViewSendMode) {}
void CGPSSimView::StartLogLoader() {}

void CGPSSimView::OnMinimizeButton(wxCommandEvent&) {}
void CGPSSimView::OnSend(wxCommandEvent&) {}
void CGPSSimView::OnComCustomize(wxCommandEvent&) {}
void CGPSSimView::OnChooseSendFile(wxCommandEvent&) {}
void CGPSSimView::OnChooseLogFile(wxCommandEvent&) {}
void CGPSSimView::OnLoadFile(wxCommandEvent&) {}
void CGPSSimView::OnClearOutput(wxCommandEvent&) {}
void CGPSSimView::OnRawNmeaView(wxCommandEvent&) {}
void CGPSSimView::OnGsvSatellites(wxCommandEvent&) {}
void CGPSSimView::OnGsaSatellites(wxCommandEvent&) {}
void CGPSSimView::OnWaypointNames(wxCommandEvent&) {}
void CGPSSimView::OnOptionCheck(wxCommandEvent&) {}
void CGPSSimView::OnTcpIpCheck(wxCommandEvent&) {}
void CGPSSimView::OnComCheck(wxCommandEvent&) {}
void CGPSSimView::OnServerRepeatCheck(wxCommandEvent&) {}
void CGPSSimView::OnComRepeatCheck(wxCommandEvent&) {}
void CGPSSimView::OnComToTcpBridgeCheck(wxCommandEvent&) {}
void CGPSSimView::OnTcpToComBridgeCheck(wxCommandEvent&) {}
void CGPSSimView::OnTimeOverride1Check(wxCommandEvent&) {}
void CGPSSimView::OnTimeOverride2Check(wxCommandEvent&) {}
void CGPSSimView::OnSendModeRadio(wxCommandEvent&) {}
void CGPSSimView::OnShowPanelA(wxCommandEvent&) {}
void CGPSSimView::OnShowPanelB(wxCommandEvent&) {}
void CGPSSimView::ShowManualLatLonDlg(wxCommandEvent&) {}
void CGPSSimView::OnFilteredText(wxCommandEvent&) {}
void CGPSSimView::OnHourText(wxCommandEvent&) {}
void CGPSSimView::OnMinuteText(wxCommandEvent&) {}
void CGPSSimView::OnSecondText(wxCommandEvent&) {}

void CGPSSimView::OnComConnect(wxCommandEvent&) {}
void CGPSSimView::OnLinkButton(wxCommandEvent&) {}
void CGPSSimView::OnClientRadio(wxCommandEvent&) {}
void CGPSSimView::OnServerRadio(wxCommandEvent&) {}
void CGPSSimView::OnSocketEvent(wxCommandEvent&) {}
void CGPSSimView::OnSocketText(wxCommandEvent&) {}
void CGPSSimView::StopServer() {}
void CGPSSimView::DisconnectClient() {}
void CGPSSimView::CloseComPort() {}

void CGPSSimView::OnRefreshPlot(wxCommandEvent&) {}
void CGPSSimView::OnRefreshMap(wxCommandEvent&) {}
void CGPSSimView::OnComDataReceived(wxCommandEvent&) {}
void CGPSSimView::BuildNmeaSentences(wxCommandEvent&) {}
