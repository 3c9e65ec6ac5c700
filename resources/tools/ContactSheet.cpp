// Draws every picture that the resource loader knows onto one PNG sheet, so
// the whole family can be reviewed at a glance: each icon at its own size on
// a light and a dark ground and enlarged twice, then the larger
// pictures, then every image of the window icon file.
//
//   xvfb-run -a build/resources/quarn_contact_sheet build/contact-sheet.png

#include "ImageResources.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string label;
    wxBitmap bitmap;
};

constexpr int kSheetWidth = 1400;
constexpr int kMargin = 16;
constexpr int kZoom = 2;
constexpr int kLargestIcon = 48;
constexpr int kSwatch = 44;  // holds the largest icon drawn at its own size

wxBitmap Enlarged(const wxBitmap& bitmap, int factor)
{
    wxImage image = bitmap.ConvertToImage();
    return wxBitmap(image.Scale(image.GetWidth() * factor, image.GetHeight() * factor,
                                wxIMAGE_QUALITY_NEAREST));
}

std::vector<Item> IconFileImages()
{
    std::vector<Item> items;
    wxFileSystem fileSystem;
    auto open = [&fileSystem] {
        return std::unique_ptr<wxFSFile>(
            fileSystem.OpenFile("memory:XRC_resource/quarnimage$images_gpssim.ico"));
    };
    std::unique_ptr<wxFSFile> file = open();
    const int count = file ? wxImage::GetImageCount(*file->GetStream(), wxBITMAP_TYPE_ICO) : 0;
    for (int index = 0; index < count; ++index) {
        file = open();
        wxImage image;
        if (!file || !image.LoadFile(*file->GetStream(), wxBITMAP_TYPE_ICO, index))
            break;
        items.push_back({"gpssim.ico #" + std::to_string(index), wxBitmap(image)});
    }
    return items;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    int toolkitArgc = 1;  // the toolkit sees no arguments of ours
    wxApp::SetInstance(new wxApp);
    wxInitializer initializer(toolkitArgc, argv);
    if (!initializer.IsOk() || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the window toolkit could not start (is there a display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);  // no message boxes
    wxLog::SetLogLevel(wxLOG_Message);
    wxInitAllImageHandlers();
    if (!RegisterImageHandlers()) {
        std::fprintf(stderr, "the resource document did not load\n");
        return 1;
    }

    std::vector<std::string> names = ContextImageNames();
    names.push_back("splashscreen_450x260");
    names.push_back("cross_splashscreen_450x260");
    std::vector<Item> icons, pictures;
    for (const std::string& name : names) {
        wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(kImageResourcePrefix + name);
        if (!bitmap.IsOk()) {
            std::fprintf(stderr, "missing: %s\n", name.c_str());
            continue;
        }
        const bool isIcon = std::max(bitmap.GetWidth(), bitmap.GetHeight()) <= kLargestIcon &&
                            name != "gpssim";
        (isIcon ? icons : pictures).push_back({name, bitmap});
    }
    std::sort(icons.begin(), icons.end(),
              [](const Item& a, const Item& b) { return a.label < b.label; });
    std::vector<Item> iconFile = IconFileImages();

    // Lay out first, then draw: icons in fixed cells, pictures in rows.
    const int cellWidth = 210;
    const int cellHeight = 2 * kSwatch + 40;
    const int columns = (kSheetWidth - 2 * kMargin) / cellWidth;
    struct Placed {
        const Item* item;
        int x, y;
        bool icon;
    };
    std::vector<Placed> placed;
    int y = kMargin + 24;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        placed.push_back({&icons[i], kMargin + static_cast<int>(i % columns) * cellWidth,
                          y + static_cast<int>(i / columns) * cellHeight, true});
    }
    y += static_cast<int>((icons.size() + columns - 1) / columns) * cellHeight + kMargin;
    // A picture's label (name, then size) may be wider than the picture.
    wxBitmap scratch(1, 1);
    wxMemoryDC measure(scratch);
    measure.SetFont(wxFont(wxFontInfo(8)));
    auto flow = [&](std::vector<Item>& items) {
        int x = kMargin, rowHeight = 0;
        for (Item& item : items) {
            const int width = std::max(item.bitmap.GetWidth(),
                                       measure.GetTextExtent(wxString::FromUTF8(item.label)).x);
            if (x + width > kSheetWidth - kMargin) {
                x = kMargin;
                y += rowHeight + 40;
                rowHeight = 0;
            }
            placed.push_back({&item, x, y, false});
            x += width + kMargin;
            rowHeight = std::max(rowHeight, item.bitmap.GetHeight());
        }
        y += rowHeight + 40 + kMargin;
    };
    flow(pictures);
    flow(iconFile);

    wxBitmap sheet(kSheetWidth, y);
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(wxColour(246, 247, 249)));
        dc.Clear();
        dc.SetFont(wxFont(wxFontInfo(8)));
        dc.SetTextForeground(wxColour(60, 60, 60));
        dc.DrawText(wxString::Format("%zu images from the resource loader", names.size()),
                    kMargin, kMargin);
        for (const Placed& p : placed) {
            const wxBitmap& bitmap = p.item->bitmap;
            const wxString size = wxString::Format(" %dx%d", bitmap.GetWidth(), bitmap.GetHeight());
            if (p.icon) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawRectangle(p.x, p.y, kSwatch, kSwatch);
                dc.DrawRectangle(p.x + kSwatch + 4, p.y, kSwatch * kZoom, kSwatch * kZoom);
                dc.SetBrush(wxBrush(wxColour(43, 47, 54)));
                dc.DrawRectangle(p.x, p.y + kSwatch, kSwatch, kSwatch);
                dc.DrawBitmap(bitmap, p.x + 2, p.y + 2, true);
                dc.DrawBitmap(bitmap, p.x + 2, p.y + kSwatch + 2, true);
                dc.DrawBitmap(Enlarged(bitmap, kZoom), p.x + kSwatch + 8, p.y + 4, true);
                dc.DrawText(wxString::FromUTF8(p.item->label), p.x, p.y + 2 * kSwatch + 4);
                dc.DrawText(size, p.x, p.y + 2 * kSwatch + 18);
            } else {
                dc.DrawBitmap(bitmap, p.x, p.y, true);
                dc.DrawText(wxString::FromUTF8(p.item->label), p.x, p.y + bitmap.GetHeight() + 4);
                dc.DrawText(size, p.x, p.y + bitmap.GetHeight() + 18);
            }
        }
    }
    if (!sheet.ConvertToImage().SaveFile(output, wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", output.c_str(), sheet.GetWidth(), sheet.GetHeight());
    return 0;
}
