#include "ui/WindowDispatcher.h"

#include <wx/event.h>

void CWindowDispatcher::Post(std::function<void()> task)
{
    m_rWindow.CallAfter(std::move(task));
}
