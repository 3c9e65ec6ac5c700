#pragma once
// The rules of the legacy view's small dialogs that need no window: the
// waypoint-name list, the sample sentences, and the record the radio-text
// dialog fills for its caller.
//
// Threads: plain functions of their arguments; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The item the waypoint list starts with; it stands for no waypoint and is
// never stored as one.
inline constexpr wchar_t kWaypointPlaceholder[] = L"ListItem";

enum class WaypointAddCheck {
    Accept,
    EmptyName,     // "Please enter waypoint name."
    AlreadyListed, // "Way point name already exists in the list."
};
// Whether a name may join the listed names: not empty and not listed
// already, compared without regard to letter case.
WaypointAddCheck CheckWaypointName(const std::vector<std::wstring>& listed, std::wstring_view name);

// The message box text of a refused name; empty for Accept.
const char* WaypointAddMessage(WaypointAddCheck check);

// The first listed name equal to name, compared without regard to case.
std::optional<std::size_t> FindWaypointName(const std::vector<std::wstring>& listed, std::wstring_view name);

// The names that OK stores, in list order: every listed name but the
// placeholder.
std::vector<std::wstring> WaypointNamesToStore(const std::vector<std::wstring>& listed);

// The twenty sample sentences of the sample dialog, in checkbox order.
inline constexpr std::size_t kSampleSentenceCount = 20;
const std::array<const char*, kSampleSentenceCount>& SampleNmeaSentences();

// The text of the checked samples, each followed by a line feed, in
// checkbox order; empty when none is checked.
std::string SampleSentencesText(const std::array<bool, kSampleSentenceCount>& checked);

// The record a radio-text dialog fills for its caller.
struct RadioTextResult {
    char text[256] = {};         // at most 255 bytes and a terminating zero
    std::uint8_t firstSelected = 0;
    std::uint8_t secondSelected = 0;
    std::uint8_t filled = 0;     // 1 once the record was filled
};

// Fills the record: both selections, the filled mark, and the text (UTF-8),
// cut to the last whole character that fits in 255 bytes.
void StoreRadioTextResult(RadioTextResult& result, bool firstSelected, bool secondSelected,
                          std::string_view text);
