#pragma once
// Sizes and pictures of a workspace window that need no window toolkit.

#include <string>

#include "Connection.h"

struct PaneSize {
    int width = 0;
    int height = 0;
};

// The best sizes of the sender area and of the result notebook for a window
// whose client area is width by height: (width, height / 2 + 100) and
// (width, height - height / 2 - 130), with integer division.
struct WorkspacePaneSizes {
    PaneSize sender;
    PaneSize result;
};
WorkspacePaneSizes ComputeWorkspacePaneSizes(int width, int height);

// The row of a workspace's second toolbar (its send boxes) in a window
// whose client area is width pixels wide: 1, beside the first toolbar, when
// both toolbars fit side by side at their widths with kToolBarRowSpare
// pixels to spare; else 2, below it.
inline constexpr int kToolBarRowSpare = 16;
int SendToolBarRow(int width, int firstToolBarWidth, int secondToolBarWidth);

// The name (in the embedded image set) of a workspace's icon for a
// connection of this kind and state; marvosk tells a Bluetooth connection's
// mode.
std::string WorkspaceIconName(ConnectionType type, bool connected, bool marvosk);
