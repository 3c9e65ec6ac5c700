#include "GuiTestHarness.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <dlfcn.h>
#include <glib.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

namespace {

std::string ClassNameOf(const wxDialog& dialog)
{
    const char* mangled = typeid(dialog).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

// 8-bit value of one colour channel of an X pixel.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255u / top);
}

// Reads what the X server shows in area of the screen, fresh on every call
// (the toolkit's screen device context keeps a stale copy after its first
// use).
bool CaptureScreen(wxRect area, wxImage& image)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    area.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    XImage* shot = nullptr;
    if (!area.IsEmpty())
        shot = XGetImage(display, RootWindow(display, screen), area.x, area.y, static_cast<unsigned>(area.width),
                         static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (shot) {
        image.Create(area.width, area.height);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                             Channel(pixel, shot->blue_mask));
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return shot != nullptr;
}

void HandlePendingEvents()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

// Runs a test's action on a dialog once its modal loop shows it, then
// watches that the dialog ends. Timer events come from the toolkit's main
// loop like a user's input does, not from its idle processing, so a dialog
// that the action destroys is not deleted before its modal loop returns.
class ModalDriver : public wxTimer {
public:
    ModalDriver(wxDialog& dialog, const std::function<void(wxDialog&)>& action, std::chrono::milliseconds timeout)
        : m_dialog(&dialog), m_action(action), m_timeout(timeout),
          m_deadline(std::chrono::steady_clock::now() + timeout)
    {
    }

    void Notify() override
    {
        if (!m_dialog) {
            Stop();
            return;
        }
        const bool late = std::chrono::steady_clock::now() >= m_deadline;
        if (!m_acted) {
            if (m_dialog->IsModal() && m_dialog->IsShown()) {
                m_acted = true;
                m_deadline = std::chrono::steady_clock::now() + m_timeout;
                m_action(*m_dialog);
            } else if (late) {
                Stop();
                ADD_FAILURE() << "the dialog never showed";
            }
            return;
        }
        if (!m_dialog->IsModal()) {
            Stop();
        } else if (late) {
            Stop();
            ADD_FAILURE() << "the dialog was still open after the action";
            m_dialog->EndModal(wxID_ABORT);
        }
    }

private:
    wxWeakRef<wxDialog> m_dialog;
    std::function<void(wxDialog&)> m_action;
    std::chrono::milliseconds m_timeout;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_acted = false;
};

// A toolkit message that the machine the tests run on causes, not the
// program: domain and the start of the message.
struct MachineMessage {
    const char* domain;
    const char* start;
    const char* reason;
};

const MachineMessage kMachineMessages[] = {
    {"dconf", "failed to commit changes to dconf",
     "no D-Bus session where the tests run (a virtual display only): the settings library cannot store a setting "
     "that the toolkit writes"},
};

std::mutex g_toolkitLock;
std::vector<std::string> g_toolkitMessages; // under g_toolkitLock

std::string FieldText(const GLogField& field)
{
    const char* text = static_cast<const char*>(field.value);
    if (!text)
        return std::string();
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(field.length));
}

bool FromMachine(const std::string& domain, const std::string& message)
{
    for (const MachineMessage& known : kMachineMessages)
        if (domain == known.domain && message.rfind(known.start, 0) == 0)
            return true;
    return false;
}

// GLib's log writer: may run on any thread of the process.
GLogWriterOutput WriteToolkitMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0) {
        std::string domain;
        std::string message;
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = FieldText(fields[i]);
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = FieldText(fields[i]);
        }
        if (FromMachine(domain, message))
            return G_LOG_WRITER_HANDLED;
        // Not written: the failure of the test tells it.
        const char* kind = (level & G_LOG_LEVEL_CRITICAL) != 0 ? "CRITICAL" : "WARNING";
        std::lock_guard<std::mutex> lock(g_toolkitLock);
        g_toolkitMessages.push_back((domain.empty() ? std::string("(no domain)") : domain) + "-" + kind + ": " +
                                    message);
        return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

void InstallToolkitLogWriter()
{
    g_log_set_writer_func(WriteToolkitMessage, nullptr, nullptr);
}

std::vector<std::string> TakeToolkitMessages()
{
    std::vector<std::string> messages;
    std::lock_guard<std::mutex> lock(g_toolkitLock);
    messages.swap(g_toolkitMessages);
    return messages;
}

void FailOnToolkitMessages()
{
    for (const std::string& message : TakeToolkitMessages())
        ADD_FAILURE() << "the window toolkit logged " << message;
}

const DialogRecord& DialogRecords::operator[](std::size_t index) const
{
    const DialogRecord& record = m_records.at(index);
    *m_seen[index] = true;
    return record;
}

const DialogRecord* DialogRecords::Find(const std::function<bool(const DialogRecord&)>& match) const
{
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (match(m_records[i]))
            return &(*this)[i];
    return nullptr;
}

DialogRecords DialogRecorder::Select(const std::function<bool(const DialogRecord&)>& taken) const
{
    DialogRecords selected;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (taken(m_records[i])) {
            selected.m_records.push_back(m_records[i]);
            selected.m_seen.push_back(m_seen[i]);
        }
    return selected;
}

DialogRecords DialogRecorder::Records() const
{
    return Select([](const DialogRecord&) { return true; });
}

DialogRecords DialogRecorder::MessageBoxes() const
{
    return Select([](const DialogRecord& record) { return record.className == "wxMessageDialog"; });
}

std::vector<DialogRecord> DialogRecorder::Unacknowledged() const
{
    std::vector<DialogRecord> unseen;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (!*m_seen[i])
            unseen.push_back(m_records[i]);
    return unseen;
}

void DialogRecorder::FailOnUnacknowledged()
{
    for (const DialogRecord& box : Unacknowledged())
        ADD_FAILURE() << "a box the test did not look at: " << box.className << " \"" << box.caption << "\": \""
                      << box.text << "\"";
    for (const std::shared_ptr<bool>& seen : m_seen)
        *seen = true;
}

void DialogRecorder::Reset()
{
    FailOnUnacknowledged();
    m_records.clear();
    m_seen.clear();
    m_answers.clear();
    m_defaultAnswer = wxID_OK;
}

int DialogRecorder::Enter(wxDialog* dialog)
{
    DialogRecord record;
    record.className = ClassNameOf(*dialog);
    record.caption = Utf8(dialog->GetTitle());
    if (const auto* box = dynamic_cast<const wxMessageDialogBase*>(dialog))
        record.text = Utf8(box->GetMessage());
    if (!m_answers.empty()) {
        record.answer = m_answers.front();
        m_answers.pop_front();
    } else {
        record.answer = m_defaultAnswer;
    }
    m_records.push_back(record);
    // Shown for real at the test's request: acknowledged.
    m_seen.push_back(std::make_shared<bool>(record.answer == wxID_NONE));
    return record.answer;
}

DialogRecorder& Dialogs()
{
    static DialogRecorder recorder;
    return recorder;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        HandlePendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PumpFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    PumpUntil([deadline] { return std::chrono::steady_clock::now() >= deadline; }, duration + duration);
}

int ShowModalAndDo(wxDialog& dialog, const std::function<void(wxDialog&)>& action, std::chrono::milliseconds timeout)
{
    Dialogs().QueueAnswer(wxID_NONE);
    ModalDriver driver(dialog, action, timeout);
    driver.Start(10);
    const int result = dialog.ShowModal();
    driver.Stop();
    return result;
}

OnNextDialog::OnNextDialog(std::function<void(wxDialog&)> action) : m_action(std::move(action))
{
    Register();
    Dialogs().QueueAnswer(wxID_NONE);
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_dialog && m_dialog->IsModal() && m_action) {
            m_timer.Stop();
            auto act = std::move(m_action);
            m_action = nullptr;
            act(*m_dialog);
        }
    });
}

OnNextDialog::~OnNextDialog()
{
    m_timer.Stop();
    Unregister();
}

int OnNextDialog::Enter(wxDialog* dialog)
{
    if (!m_dialog && m_action) {
        m_dialog = dialog;
        m_timer.Start(10);
    }
    return wxID_NONE;
}

AnswerWatch::AnswerWatch() : m_last(std::chrono::steady_clock::now())
{
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_timer.Start(50);
}

AnswerWatch::~AnswerWatch()
{
    m_timer.Stop();
}

std::chrono::milliseconds AnswerWatch::LongestGap()
{
    Tick();
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
}

void AnswerWatch::Tick()
{
    const auto now = std::chrono::steady_clock::now();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

bool ClickButton(wxWindow& window, int buttonId)
{
    auto* button = dynamic_cast<wxButton*>(window.FindWindow(buttonId));
    if (!button)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, buttonId);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

bool SamePicture(const wxBitmap& shown, const wxBitmap& expected)
{
    if (!shown.IsOk() || !expected.IsOk() || shown.GetSize() != expected.GetSize())
        return false;
    const wxImage a = shown.ConvertToImage();
    const wxImage b = expected.ConvertToImage();
    return std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

bool SaveScreenshot(wxWindow* window, const std::string& path)
{
    if (window) {
        PumpUntil([window] { return window->IsShownOnScreen(); }, std::chrono::milliseconds(2000));
        window->Refresh();
        window->Update();
        PumpFor(std::chrono::milliseconds(200));
    }
    const wxRect area = window ? window->GetScreenRect() : wxRect(wxPoint(0, 0), wxGetDisplaySize());
    wxImage picture;
    return CaptureScreen(area, picture) && SavePicture(picture, path);
}

bool SavePicture(const wxImage& picture, const std::string& path)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return picture.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

bool CaptureShown(wxWindow& window, wxImage& image)
{
    return window.IsShownOnScreen() && CaptureScreen(window.GetScreenRect(), image);
}

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    wxGUIEventLoop loop;
    wxTimer timer;
    bool met = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        met = done();
        if (met || std::chrono::steady_clock::now() >= deadline)
            loop.Exit();
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
    return met;
}

void RunEventLoopFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    RunEventLoopUntil([deadline] { return std::chrono::steady_clock::now() >= deadline; }, duration + duration);
}

void ClickWithMouse(wxWindow& window, int x, int y)
{
    wxUIActionSimulator input;
    const wxPoint at = window.ClientToScreen(wxPoint(x, y));
    input.MouseMove(at);
    RunEventLoopFor(std::chrono::milliseconds(30));
    input.MouseClick();
}

void ClickWithMouse(wxWindow& window)
{
    const wxSize size = window.GetClientSize();
    ClickWithMouse(window, size.GetWidth() / 2, size.GetHeight() / 2);
}

bool TurnWheelWithMouse(wxWindow& window, int notches)
{
    const wxSize size = window.GetClientSize();
    return TurnWheelWithMouse(window, size.GetWidth() / 2, size.GetHeight() / 2, notches);
}

bool TurnWheelWithMouse(wxWindow& window, int x, int y, int notches)
{
    // The test extension's button of the pointer, from the library that the
    // toolkit's simulated input (wxUIActionSimulator) has loaded already.
    using FakeButtonEvent = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);
    const auto fakeButton = reinterpret_cast<FakeButtonEvent>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    if (!fakeButton)
        return false;
    wxUIActionSimulator input;
    input.MouseMove(window.ClientToScreen(wxPoint(x, y)));
    RunEventLoopFor(std::chrono::milliseconds(30));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The wheel is the pointer's buttons 4 (away from the user) and 5.
    const unsigned int button = notches < 0 ? 4 : 5;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        fakeButton(display, button, True, CurrentTime);
        fakeButton(display, button, False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

std::string ScreenshotPath(const std::string& name)
{
    const std::filesystem::path folder = QUARN_SCREENSHOT_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // A test run on a screen of another size keeps its pictures apart.
    const char* screen = std::getenv("QUARN_TEST_SCREEN");
    const std::string suffix = screen && *screen ? std::string("-") + screen : std::string();
    return (folder / (name + suffix + ".png")).string();
}

DialogRecords MessageBoxesShown()
{
    return Dialogs().MessageBoxes();
}
