#pragma once
// A fresh temporary folder that is the working directory while the object
// lives (the code under test finds COM<n> links, its configuration file and
// its history there); the previous one is restored and the folder removed
// with everything in it when it goes.

#include <filesystem>
#include <string>

#include "TempDir.h"

class WorkingDirectory {
public:
    WorkingDirectory() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_folder.Path()); }
    ~WorkingDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::string File(const std::string& name) const { return m_folder.File(name); }

private:
    TempDir m_folder;
    std::filesystem::path m_previous;
};
