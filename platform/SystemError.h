#pragma once
// The system's message text for an error number (errno), whole.

#include <string>

std::string SystemErrorText(int error);
