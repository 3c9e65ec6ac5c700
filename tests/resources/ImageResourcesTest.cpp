// The embedded image set: the files and the resource document in the
// in-memory file system, the bitmaps the resource loader makes of them, and
// the probe for the in-memory file system handler.

#include "ImageResources.h"
#include "ListedImageSize.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char kDocumentPath[] = "memory:XRC_resource/quarnimage$._gpssim_img.xrc";
const std::vector<std::string> kSplashPictures = {"splashscreen_450x260",
                                                  "cross_splashscreen_450x260"};

// Every image of the set: what the context loads, then the splash pictures.
std::vector<std::string> AllImageNames()
{
    std::vector<std::string> names = ContextImageNames();
    names.insert(names.end(), kSplashPictures.begin(), kSplashPictures.end());
    return names;
}

std::string FileName(const std::string& image)
{
    return "quarnimage$images_" + image + (image == "gpssim" ? ".ico" : ".png");
}

// Reads one file of the in-memory file system; empty when it is missing.
std::string ReadMemoryFile(const wxString& path)
{
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(path));
    if (!file)
        return {};
    wxInputStream* in = file->GetStream();
    std::string bytes;
    char buffer[4096];
    while (in->Read(buffer, sizeof buffer).LastRead() > 0)
        bytes.append(buffer, in->LastRead());
    return bytes;
}

// Records what the toolkit logs instead of printing it.
class RecordingLog : public wxLog {
public:
    std::vector<std::string> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        messages.push_back(text.utf8_string());
    }
};

// The toolkit and the image set, set up once for the whole program as the
// main window's start-up does, when the first test that needs them starts
// (the probe tests below need a program where this never happened).
class ImageSetTest : public ::testing::Test {
public:
    static inline std::unique_ptr<wxInitializer> initializer;
    static inline bool loaded = false;

protected:
    static void SetUpTestSuite()
    {
        if (initializer)
            return;
        initializer = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer->IsOk());
        wxInitAllImageHandlers();
        loaded = RegisterImageHandlers();
    }

    void SetUp() override { ASSERT_TRUE(loaded); }
};

class ToolkitCleanup : public ::testing::Environment {
    void TearDown() override { ImageSetTest::initializer.reset(); }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ToolkitCleanup);

TEST(ImageNamesTest, ContextListsTheImagesOnceEachWithoutTheSplashPictures)
{
    const std::vector<std::string>& names = ContextImageNames();
    ASSERT_EQ(names.size(), 143u);
    EXPECT_EQ(names.front(), "activitylog_16x16");
    EXPECT_EQ(names[4], "status_info_16x16");
    EXPECT_EQ(names[94], "worldmap_blue_483x239");
    EXPECT_EQ(names[95], "worldmap_satellite_483x239");
    EXPECT_EQ(names.back(), "mux_setting_status_32x32");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& splash : kSplashPictures)
        EXPECT_EQ(std::count(names.begin(), names.end(), splash), 0) << splash;
    EXPECT_STREQ(kImageResourcePrefix, "CQuarnImageView::");
}

TEST_F(ImageSetTest, DocumentNamesEveryImageAsABitmapResource)
{
    const std::string text = ReadMemoryFile(kDocumentPath);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u)
        << text.substr(0, 80);

    wxMemoryInputStream in(text.data(), text.size());
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(in));
    EXPECT_EQ(document.GetFileEncoding(), "ISO-8859-1");
    const wxXmlNode* root = document.GetRoot();
    EXPECT_EQ(root->GetName(), "resource");
    EXPECT_EQ(root->GetAttribute("version"), "2.3.0.1");
    ASSERT_NE(root->GetAttributes(), nullptr);
    EXPECT_EQ(root->GetAttributes()->GetNext(), nullptr) << "only the version attribute";

    std::vector<std::string> expected = AllImageNames();
    std::size_t index = 0;
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        ASSERT_LT(index, expected.size());
        const std::string& image = expected[index++];
        EXPECT_EQ(node->GetName(), "object");
        EXPECT_EQ(node->GetAttribute("class"), "wxBitmap");
        EXPECT_EQ(node->GetAttribute("name").utf8_string(), kImageResourcePrefix + image);
        EXPECT_EQ(node->GetNodeContent().utf8_string(), FileName(image));
        EXPECT_EQ(node->GetChildren()->GetNext(), nullptr) << image << ": text only";
    }
    EXPECT_EQ(index, expected.size());
}

TEST_F(ImageSetTest, EveryFileIsStoredInItsFormatAtItsListedSize)
{
    for (const std::string& image : AllImageNames()) {
        SCOPED_TRACE(image);
        const std::string bytes = ReadMemoryFile("memory:XRC_resource/" + FileName(image));
        ASSERT_GT(bytes.size(), 8u);
        const bool isIcon = image == "gpssim";
        const std::string magic = isIcon ? std::string("\0\0\1\0", 4) : "\x89PNG\r\n\x1a\n";
        EXPECT_EQ(bytes.compare(0, magic.size(), magic), 0);

        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(in, isIcon ? wxBITMAP_TYPE_ICO : wxBITMAP_TYPE_PNG));
        EXPECT_EQ(picture.GetSize(), ListedImageSize(image));
        if (std::max(picture.GetWidth(), picture.GetHeight()) <= 48) {
            // Icons stand on whatever ground the window has.
            ASSERT_TRUE(picture.HasAlpha());
            EXPECT_EQ(picture.GetAlpha(0, 0), 0);
        }
    }
}

TEST_F(ImageSetTest, WindowIconHoldsItsFiveSizesAt32Bits)
{
    const std::string bytes = ReadMemoryFile("memory:XRC_resource/" + FileName("gpssim"));
    ASSERT_GT(bytes.size(), 6u);
    const std::vector<int> sizes = {256, 48, 32, 24, 16};

    // The directory: five entries, each 32 bits per pixel.
    auto word = [&bytes](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    ASSERT_EQ(word(4), 5);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(static_cast<unsigned char>(bytes[entry]), sizes[i] % 256) << i;
        EXPECT_EQ(word(entry + 6), 32) << i;
    }

    for (std::size_t i = 0; i < sizes.size(); ++i) {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(in, wxBITMAP_TYPE_ICO, static_cast<int>(i)));
        EXPECT_EQ(picture.GetSize(), wxSize(sizes[i], sizes[i]));
        EXPECT_TRUE(picture.HasAlpha());
        // The corners of the rounded tile are clear, its middle is solid.
        EXPECT_EQ(picture.GetAlpha(0, 0), 0);
        EXPECT_EQ(picture.GetAlpha(sizes[i] / 2, sizes[i] / 4), 255);
    }
}

TEST_F(ImageSetTest, LoaderGivesEveryImageAsABitmapOfItsListedSize)
{
    for (const std::string& image : AllImageNames()) {
        SCOPED_TRACE(image);
        const wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(kImageResourcePrefix + image);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), ListedImageSize(image));
    }
}

TEST_F(ImageSetTest, UnknownNameGivesAnEmptyBitmapAndALogMessage)
{
    const char* const unknown[] = {"no_such_image_16x16", "", "activitylog_16x16.png",
                                   "ACTIVITYLOG_16X16"};
    for (const char* image : unknown) {
        SCOPED_TRACE(image);
        RecordingLog log;
        wxLog* previous = wxLog::SetActiveTarget(&log);
        const wxBitmap bitmap =
            wxXmlResource::Get()->LoadBitmap(std::string(kImageResourcePrefix) + image);
        wxLog::SetActiveTarget(previous);
        EXPECT_FALSE(bitmap.IsOk());
        // The one that was logged names the missing resource.
        ASSERT_FALSE(log.messages.empty());
        EXPECT_NE(log.messages.front().find(std::string(kImageResourcePrefix) + image),
                  std::string::npos)
            << log.messages.front();
    }
    // The set is still there afterwards.
    EXPECT_TRUE(wxXmlResource::Get()->LoadBitmap(std::string(kImageResourcePrefix) + "exit_16x16").IsOk());
}

// Land and sea of the world maps at places far from any coast: the maps are
// equirectangular, longitude -180 at the left edge and +180 at the right,
// latitude +90 at the top and -90 at the bottom.
TEST_F(ImageSetTest, WorldMapsPutLandAndSeaWhereTheyAre)
{
    struct Place {
        const char* name;
        double lon, lat;
        bool land;
    };
    const Place places[] = {
        {"0,0 in the Gulf of Guinea", 0, 0, false}, {"Sahara", 15, 22, true},
        {"Central Atlantic", -30, 5, false},       {"Equatorial Pacific", -140, 0, false},
        {"Brazil", -55, -10, true},                 {"Australia", 134, -25, true},
        {"Siberia", 100, 62, true},                 {"Indian Ocean", 75, -20, false},
        {"North America", -100, 45, true},          {"Antarctica", 0, -85, true},
        {"Greenland", -40, 75, true},               {"North Pacific", 170, 40, false},
    };
    for (const char* map : {"worldmap_blue_483x239", "worldmap_satellite_483x239"}) {
        const wxImage image =
            wxXmlResource::Get()->LoadBitmap(std::string(kImageResourcePrefix) + map).ConvertToImage();
        ASSERT_TRUE(image.IsOk()) << map;
        ASSERT_EQ(image.GetSize(), wxSize(483, 239));
        for (const Place& place : places) {
            const int x = static_cast<int>((place.lon + 180.0) * 483.0 / 360.0);
            const int y = static_cast<int>((90.0 - place.lat) * 239.0 / 180.0);
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            // The sea is a dark blue on both maps; land is pale, green,
            // brown or white.
            const bool land = r + g + b > 500 || std::max(r, g) > b;
            EXPECT_EQ(land, place.land) << map << ", " << place.name << " at (" << x << ", " << y
                                        << "): " << r << " " << g << " " << b;
        }
    }
}

// The probe for the in-memory file system handler runs in a fresh program
// each time, since the handlers are process-wide.
class MemoryHandlerProbeTest : public ::testing::TestWithParam<bool> {};

TEST_P(MemoryHandlerProbeTest, AddsTheHandlerOnlyWhenNoneWorks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool alreadyRegistered = GetParam();
    EXPECT_EXIT(
        {
            int code = 0;
            {
                // The program's own environment was never set up here: this
                // is a fresh process.
                wxInitializer initializer;
                wxFileSystemHandler* ours = nullptr;
                if (alreadyRegistered) {
                    ours = new wxMemoryFSHandler;
                    wxFileSystem::AddHandler(ours);
                }
                if (wxFileSystem::HasHandlerForPath("memory:XRC_resource/x") != alreadyRegistered)
                    code = 10;
                if (!InitImageResource())
                    code = 11;
                if (!ReadMemoryFile("memory:XRC_resource/dummy_file").empty())
                    code = 12;  // the probe file is gone again
                if (ReadMemoryFile(kDocumentPath).empty())
                    code = 13;
                // With ours removed, no memory handler may be left when ours
                // was there first; exactly the probe's one otherwise.
                if (ours != nullptr)
                    delete wxFileSystem::RemoveHandler(ours);
                if (wxFileSystem::HasHandlerForPath("memory:XRC_resource/x") == alreadyRegistered)
                    code = 14;
            }
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(, MemoryHandlerProbeTest, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "HandlerAlreadyRegistered" : "NoHandlerYet";
                         });

} // namespace
