#pragma once
// Whole files as bytes, for tests that prepare input files and check what
// the code under test wrote.

#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Replaces the file's contents with bytes.
void WriteFile(const std::string& path, const std::string& bytes);

// size bytes that cycle through "0123456789" (no zero byte), as the content
// of a file to send.
std::string Digits(std::size_t size);
