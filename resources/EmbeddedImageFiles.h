#pragma once
// The image files compiled into the program (generated at build time from
// the files in images/).

#include <cstddef>
#include <span>

struct EmbeddedImageFile {
    const char* fileName;        // e.g. "activitylog_16x16.png"
    const unsigned char* data;
    std::size_t size;
};

std::span<const EmbeddedImageFile> EmbeddedImageFiles();
