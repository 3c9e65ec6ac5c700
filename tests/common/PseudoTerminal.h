#pragma once
// A pseudo-terminal pair standing in for a serial line: the code under test
// opens the near end by its path (or by a link such as COM5 in the working
// directory), the test reads and writes the far end.

#include <chrono>
#include <string>

class PseudoTerminal {
public:
    // Raw: the line passes every byte unchanged, as a serial line does.
    // AsCreated: the terminal keeps the settings it was made with, for tests
    // that check the settings the code under test applies.
    enum class Mode { Raw, AsCreated };

    explicit PseudoTerminal(Mode mode = Mode::Raw);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return m_far >= 0; }
    // The far end's descriptor (its settings are the terminal's).
    int Far() const { return m_far; }
    // The near end's device path.
    const std::string& NearPath() const { return m_nearPath; }
    // Makes a link named `link` (e.g. "COM5") to the near end.
    bool LinkAs(const std::string& link) const;
    // Lets go of the near end, so that only the code under test holds it.
    void CloseNear();
    // Lets go of the far end, as a program at the other end of the line
    // that closes it: the line is hung up for the near end.
    void CloseFar();

    // Writes all of text to the far end; false when it could not, or when
    // the line took nothing for 10 s (the code under test stopped reading).
    bool Write(const std::string& text);
    // Reads from the far end until count bytes came or timeout passed.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // What has arrived so far, without waiting.
    std::string ReadNow();
    // Whether anything arrives at the far end within wait.
    bool HasInput(std::chrono::milliseconds wait);

private:
    int m_far = -1;
    int m_near = -1;
    std::string m_nearPath;
};
