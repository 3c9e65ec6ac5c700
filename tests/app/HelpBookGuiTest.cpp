// The help book as the program finds it beside itself: every page that the
// project and the contents name exists, every link and picture of every page
// (its value in double quotes, single quotes or none) leads to a file (and
// to an anchor of it, where one is named), and every menu command the pages
// name is a command of the main window's menu bar.
//
// The pages mark a menu command as <span class="menu">File &gt; New
// Connection</span>: the menu's title, then each item down to the command,
// joined by " > ".

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/html/helpdata.h>
#include <wx/menu.h>

#include "ConnectionDlg.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "GuiTestHarness.h"
#include "QuickStart.h"

using namespace std::chrono_literals;

namespace help_book {

namespace fs = std::filesystem;

fs::path BookFolder()
{
    return fs::path(DefaultHelpBookPath()).parent_path();
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A page as the help window reads it: its comments say nothing.
std::string ReadPage(const fs::path& path)
{
    std::string html = ReadText(path);
    for (std::size_t open = html.find("<!--"); open != std::string::npos; open = html.find("<!--", open)) {
        const std::size_t close = html.find("-->", open);
        html.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
    }
    return html;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Unescape(std::string text)
{
    for (const auto& [entity, character] : {std::pair{"&gt;", ">"}, std::pair{"&lt;", "<"}, std::pair{"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

// The values of one attribute of the given tags of a page, in order: tag
// and attribute names in any case, each value written in double quotes, in
// single quotes or without quotes (up to a blank or the tag's end).
std::vector<std::string> AttributeValues(const std::string& html, const std::string& tag, const std::string& attribute)
{
    const std::string lower = Lower(html);
    const auto blank = [&lower](std::size_t at) { return std::isspace(static_cast<unsigned char>(lower[at])) != 0; };
    std::vector<std::string> values;
    for (std::size_t open = lower.find("<" + tag); open != std::string::npos; open = lower.find("<" + tag, open + 1)) {
        std::size_t at = open + 1 + tag.size();
        if (at >= lower.size() || !blank(at))
            continue;
        // The tag's attributes one by one: a name, then "=" and a value.
        while (at < lower.size() && lower[at] != '>') {
            while (at < lower.size() && blank(at))
                ++at;
            const std::size_t name = at;
            while (at < lower.size() && !blank(at) && lower[at] != '=' && lower[at] != '>')
                ++at;
            const bool wanted = lower.compare(name, at - name, attribute) == 0;
            while (at < lower.size() && blank(at))
                ++at;
            if (at >= lower.size() || lower[at] != '=')
                continue;
            ++at;
            while (at < lower.size() && blank(at))
                ++at;
            std::size_t value = at;
            std::size_t end = at;
            if (at < lower.size() && (lower[at] == '"' || lower[at] == '\'')) {
                value = at + 1;
                end = lower.find(lower[at], value);
                if (end == std::string::npos)
                    break;
                at = end + 1;
            } else {
                while (end < lower.size() && !blank(end) && lower[end] != '>')
                    ++end;
                at = end;
            }
            if (wanted) {
                values.push_back(html.substr(value, end - value));
                break;
            }
        }
    }
    return values;
}

// The menu commands a page names, each as its path of labels.
std::vector<std::vector<std::string>> MenuPaths(const std::string& html)
{
    static const std::string open = "<span class=\"menu\">";
    std::vector<std::vector<std::string>> paths;
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        const std::size_t start = at + open.size();
        const std::size_t end = html.find("</span>", start);
        if (end == std::string::npos)
            break;
        // Line breaks inside the mark-up read as blanks.
        std::string text;
        for (const char c : Unescape(html.substr(start, end - start))) {
            const bool blank = std::isspace(static_cast<unsigned char>(c));
            if (!blank || (!text.empty() && text.back() != ' '))
                text += blank ? ' ' : c;
        }
        std::vector<std::string> path;
        for (std::size_t from = 0;;) {
            const std::size_t step = text.find(" > ", from);
            path.push_back(text.substr(from, step == std::string::npos ? step : step - from));
            if (step == std::string::npos)
                break;
            from = step + 3;
        }
        paths.push_back(path);
    }
    return paths;
}

// The pages of the book: the project's file list and the contents' pages.
std::set<std::string> BookPages()
{
    std::set<std::string> pages;
    std::istringstream project(ReadText(DefaultHelpBookPath()));
    bool files = false;
    for (std::string line; std::getline(project, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            files = line == "[FILES]";
        else if (files && !line.empty())
            pages.insert(line);
    }
    for (const std::string& page : AttributeValues(ReadText(BookFolder() / "contents.hhc"), "param", "value"))
        if (page.ends_with(".html"))
            pages.insert(page);
    return pages;
}

std::string Joined(const std::vector<std::string>& path)
{
    std::string text;
    for (const std::string& step : path)
        text += (text.empty() ? "" : " > ") + step;
    return text;
}

// Whether the menu bar has the command: a menu of that title, then items of
// those labels, the last one a command.
bool HasCommand(const wxMenuBar& bar, const std::vector<std::string>& path)
{
    if (path.size() < 2)
        return false;
    const int index = bar.FindMenu(wxString::FromUTF8(path[0]));
    if (index == wxNOT_FOUND)
        return false;
    const wxMenu* menu = bar.GetMenu(static_cast<std::size_t>(index));
    for (std::size_t step = 1; step < path.size(); ++step) {
        const wxMenuItem* found = nullptr;
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && Utf8(item->GetItemLabelText()) == path[step])
                found = item;
        if (!found)
            return false;
        const bool last = step + 1 == path.size();
        if (last)
            return !found->IsSubMenu();
        if (!found->IsSubMenu())
            return false;
        menu = found->GetSubMenu();
    }
    return false;
}

TEST(HelpBookGui, LinksAndPicturesAreFoundHoweverTheirValuesAreQuoted)
{
    const struct {
        const char* html;
        const char* tag;
        const char* attribute;
        std::vector<std::string> values;
    } cases[] = {
        {"<a href=\"one.html\">", "a", "href", {"one.html"}},
        {"<a href='two.html#top'>", "a", "href", {"two.html#top"}},
        {"<a href=three.html>", "a", "href", {"three.html"}},
        {"<A HREF = 'Four.html' >", "a", "href", {"Four.html"}},
        {"<a\nhref=\n\"five.html\"\n>", "a", "href", {"five.html"}},
        {"<a name=top href=six.html>", "a", "href", {"six.html"}},
        {"<a title=\"href=no.html\" href='seven.html'>", "a", "href", {"seven.html"}},
        {"<a title='a > b' href=eight.html>", "a", "href", {"eight.html"}},
        {"<a href=\"nine.html\"><a href=ten.html>", "a", "href", {"nine.html", "ten.html"}},
        {"<a name=\"only\"><abbr href=\"no.html\"><ahref=\"no.html\">", "a", "href", {}},
        {"<img src='map.png'><img src=plot.png alt=\"a plot\"><IMG SRC=\"Route.png\">", "img", "src",
         {"map.png", "plot.png", "Route.png"}},
        {"<img alt=\"no picture\">", "img", "src", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttributeValues(c.html, c.tag, c.attribute), c.values) << c.html;
}

TEST(HelpBookGui, PagesLinksAndPicturesExist)
{
    // The book loads as the program loads it.
    wxHtmlHelpData book;
    ASSERT_TRUE(book.AddBook(wxString::FromUTF8(DefaultHelpBookPath())));

    const std::set<std::string> pages = BookPages();
    ASSERT_TRUE(pages.contains("index.html"));
    // The pages the connection dialog's help buttons open.
    std::vector<std::pair<std::string, std::string>> links = {
        {"connection dialog", std::string(kVirtualPortsHelpPage) + "#socat"},
        {"connection dialog", std::string(kVirtualPortsHelpPage) + "#bluetooth"}};
    for (const std::string& page : pages) {
        ASSERT_TRUE(fs::is_regular_file(BookFolder() / page)) << page;
        const std::string html = ReadPage(BookFolder() / page);
        for (const std::string& href : AttributeValues(html, "a", "href"))
            links.push_back({page, href});
        for (const std::string& source : AttributeValues(html, "img", "src"))
            EXPECT_TRUE(fs::is_regular_file(BookFolder() / source)) << page << ": picture " << source;
    }
    for (const auto& [page, link] : links) {
        const std::size_t hash = link.find('#');
        const std::string file = hash == 0 ? page : link.substr(0, hash);
        if (!pages.contains(file)) {
            ADD_FAILURE() << page << ": link to " << link << " outside the book";
            continue;
        }
        if (hash == std::string::npos || hash + 1 == link.size())
            continue;
        const std::vector<std::string> names = AttributeValues(ReadPage(BookFolder() / file), "a", "name");
        EXPECT_TRUE(std::find(names.begin(), names.end(), link.substr(hash + 1)) != names.end())
            << page << ": link to " << link << " has no such anchor";
    }
}

TEST(HelpBookGui, MenuCommandsItNamesAreTheWindowsCommands)
{
    wxWeakRef<CGPSSimMainFrame> frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(),
                                                             wxDefaultPosition, wxDefaultSize, QuickStart());
    frame->Show();
    const wxMenuBar& bar = *frame->GetMenuBar();

    std::size_t named = 0;
    for (const std::string& page : BookPages()) {
        for (const std::vector<std::string>& path : MenuPaths(ReadPage(BookFolder() / page))) {
            ++named;
            EXPECT_TRUE(HasCommand(bar, path)) << page << ": no menu command \"" << Joined(path) << "\"";
        }
    }
    // The mark-up is in use: a book whose marks all went would check nothing.
    EXPECT_GT(named, 0u);
    frame->Destroy();
    EXPECT_TRUE(PumpUntil([&frame] { return !frame; }));
}

} // namespace help_book
