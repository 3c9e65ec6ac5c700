#include "ImageResources.h"

#include "EmbeddedImageFiles.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string_view>

namespace {

// Where the image files and the document live in the in-memory file system.
constexpr char kFolder[] = "XRC_resource/";
constexpr char kImageFilePrefix[] = "quarnimage$images_";
constexpr char kDocumentName[] = "quarnimage$._gpssim_img.xrc";
constexpr char kProbeName[] = "XRC_resource/dummy_file";

// Every image of the set in the order the context loads them, then the two
// splash pictures, which the splash and the About box load themselves.
const std::vector<std::string> kAllImageNames = {
    "activitylog_16x16", "activitylog_24x24", "activitylog_32x32",
    "available_connection_16x16", "status_info_16x16",
    "available_connection_24x24", "client_16x16", "client_24x24",
    "client_connect_16x16", "client_connect_24x24", "connect_info_16x16",
    "connect_info_24x24", "client_connect_info_24x24",
    "client_delete_connect_16x16", "client_delete_connect_24x24",
    "client_disconnect_16x16", "comport_edit_connection_16x16",
    "client_edit_connect_24x24", "comm_channels_380x60", "comport_16x16",
    "comport_24x24", "comport_shaded_16x16", "comport_shaded_24x24",
    "connect_16x161", "connect_24x241", "new_connection_16x16",
    "new_connection_24x24", "connect_comport_tcpip_80x80",
    "conn_available_16x16", "conn_available_24x24", "conn_not_available_16x16",
    "conn_not_available_24x24", "delete_16x16", "delete_connection_24x24",
    "delete_all_16x16", "disconnect_16x16", "disconnect_24x24",
    "disconnect_all_16x16", "disconnect_all_24x24", "edit_connect_16x16",
    "edit_connect_24x24", "exit_16x16", "exit_24x24", "history_16x16",
    "history_24x24", "newconn_24x24", "connect_16x16", "connect_24x24",
    "nmea_text_form", "nmea_text_form16x16", "nmea_text_form24x24",
    "nmea_xls_form16x16", "nmea_xls_form24x24", "open_nmeafile_16x16",
    "open_nmeafile_24x24", "saveas_48x48", "save_16x16", "save_24x24",
    "save_as_16x16", "save_as_24x24", "server_16x16", "server_shaded_16x16",
    "server_24x24", "server_info_16x16", "server_info_24x24",
    "server_shaded_24x24", "start_server_16x16", "start_server_24x24",
    "stop_server_16x16", "stop_server_24x24", "tcpip_16x16", "tcpip_24x24",
    "tcpip_shaded_16x16", "tcpip_shaded_24x24", "whatisipmode_help_16x16",
    "whatisipmode_help_24x24", "open_workspace", "open_workspace_24x24",
    "close_workspace", "close_workspace_24x24", "crccalculator_16x16",
    "crccalculator_24x24", "crccalculator_32x32", "select_nmea",
    "select_nmea_24x24", "select_nmea_32x32", "update", "gpssim_16x16",
    "gpssim_32x32", "gpssim", "set_satellite_32x32", "logger_16x16",
    "logger_24x24", "logger_32x32", "worldmap_blue_483x239",
    "worldmap_satellite_483x239", "magnifier_zoom_in_16x16",
    "magnifier_zoom_out_16x16", "magnifier_zoom_fit_16x16",
    "file_nmea_stat_16x16", "file_nmea_stat_24x24", "file_nmea_stat_32x32",
    "status_start_server_16x16", "status_stop_server_16x16",
    "http_green_status_16x16", "http_red_status_16x16", "android_uuid_16x16",
    "android_uuid_24x24", "android_marvosk_green_status_16x16",
    "android_marvosk_red_status_16x16", "android_marvosk_start_16x16",
    "android_marvosk_stop_16x16", "marvosk_16x16", "marvosk_24x24",
    "android_uuid_green_status_16x16", "android_uuid_red_status_16x16",
    "android_uuid_start_16x16", "android_uuid_stop_16x16",
    "serialport_conn_115x145", "tcpip_udp_conn_115x145",
    "android_device_conn_115x145", "http_conn_115x145",
    "bluetooth_conn_115x145", "virtual_comport_conn_115x145",
    "imux_normal_status_16x16", "imux_normal_status_24x24",
    "imux_stop_status_16x16", "imux_start_status_16x16",
    "imux_start_status_24x24", "imux_stop_status_24x24",
    "imux_setting_status_16x16", "imux_setting_status_24x24",
    "imux_setting_status_32x32", "right_arrow_43x20", "mux_normal_status_16x16",
    "mux_normal_status_24x24", "mux_stop_status_16x16",
    "mux_start_status_16x16", "mux_start_status_24x24", "mux_stop_status_24x24",
    "mux_setting_status_16x16", "mux_setting_status_24x24",
    "mux_setting_status_32x32",
    "splashscreen_450x260", "cross_splashscreen_450x260",
};
constexpr std::size_t kSplashPictureCount = 2;

// The window icon is the one image kept as an icon file.
std::string ImageFileName(const std::string& imageName)
{
    return kImageFilePrefix + imageName + (imageName == "gpssim" ? ".ico" : ".png");
}

const EmbeddedImageFile* FindEmbeddedFile(std::string_view fileName)
{
    for (const EmbeddedImageFile& file : EmbeddedImageFiles()) {
        if (fileName == file.fileName)
            return &file;
    }
    return nullptr;
}

std::string ResourceDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                       "<resource version=\"2.3.0.1\">\n";
    for (const std::string& name : kAllImageNames) {
        text += "<object class=\"wxBitmap\" name=\"";
        text += kImageResourcePrefix;
        text += name;
        text += "\">";
        text += ImageFileName(name);
        text += "</object>\n";
    }
    text += "</resource>\n";
    return text;
}

// Makes sure the toolkit's file system can open "memory:" names: stores a
// probe file, tries to open it and adds the in-memory handler when that
// fails.
void EnsureMemoryFileSystem()
{
    wxMemoryFSHandler::AddFile(kProbeName, wxString("dummy one"));
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> probe(fileSystem.OpenFile(wxString("memory:") + kProbeName));
    wxMemoryFSHandler::RemoveFile(kProbeName);
    if (!probe)
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
}

} // namespace

const std::vector<std::string>& ContextImageNames()
{
    static const std::vector<std::string> names(kAllImageNames.begin(),
                                                kAllImageNames.end() - kSplashPictureCount);
    return names;
}

bool RegisterImageHandlers()
{
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxXmlResource::Get()->AddHandler(new wxBitmapXmlHandler);
    return InitImageResource();
}

bool InitImageResource()
{
    EnsureMemoryFileSystem();

    for (const std::string& name : kAllImageNames) {
        const std::string fileName = ImageFileName(name);
        const EmbeddedImageFile* file = FindEmbeddedFile(fileName.substr(sizeof kImageFilePrefix - 1));
        if (file == nullptr) {
            wxLogError("The image \"%s\" is missing from the program.", name);
            continue;
        }
        wxMemoryFSHandler::AddFileWithMimeType(kFolder + fileName, file->data, file->size,
                                               name == "gpssim" ? "image/x-icon" : "image/png");
    }

    const std::string document = ResourceDocument();
    wxMemoryFSHandler::AddFileWithMimeType(std::string(kFolder) + kDocumentName, document.data(),
                                           document.size(), "text/xml");
    return wxXmlResource::Get()->Load(wxString("memory:") + kFolder + kDocumentName);
}
