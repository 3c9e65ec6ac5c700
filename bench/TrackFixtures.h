#pragma once
// For the benchmarks of the track plot: tracks of millions of fixes (the
// real receiver logs again and again, fixes that jump across the plot,
// fixes each next to the one before), and the resident high-water mark of
// the process.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "LogLoadThread.h"
#include "TrackPlot.h"

inline std::string ReceiverLogs()
{
    return std::string(QUARN_TESTDATA_DIR) + "/nmea-logs";
}

// The fixes of the real receiver logs, again and again, count of them;
// empty when the logs hold none. The logs were recorded far apart: each
// log is a few pixels of the plot, and the track goes from one to the next.
inline std::vector<GeoPoint> RealLogTrack(std::size_t count)
{
    std::vector<GeoPoint> fixes;
    for (const auto& entry : std::filesystem::directory_iterator(ReceiverLogs())) {
        const LogLoadResult loaded = LoadLogFile(entry.path().string());
        fixes.insert(fixes.end(), loaded.track.begin(), loaded.track.end());
    }
    std::vector<GeoPoint> track;
    if (fixes.empty())
        return track;
    track.reserve(count);
    while (track.size() < count)
        track.push_back(fixes[track.size() % fixes.size()]);
    return track;
}

// Fixes that jump across the plot, by kind. 0, scattered: over a square of
// two degrees, each far from the one before it. 1, two receivers: one log
// of two receivers 150 km apart, each fix scattered over 5 km around its
// receiver, their fixes taking turns, so that every piece crosses the plot.
// 2, three receivers: the same with three at the corners of a triangle,
// each fix scattered over 20 km, so that the pieces never cover the whole
// plot and seldom repeat (the most work per fix).
inline TrackPlotPoints JumpingPoints(std::size_t count, int kind)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);
    const GeoPoint receivers[] = {{-37.0, 175.0}, {-37.0, 176.7}, {-36.0, 175.85}};
    std::vector<GeoPoint> track(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (kind == 0) {
            track[i] = {-37.0 + offset(random), 175.0 + offset(random)};
            continue;
        }
        const GeoPoint& at = receivers[i % static_cast<std::size_t>(kind + 1)];
        const double spread = kind == 1 ? 1.0 : 4.0;
        track[i] = {at.latitude + spread * 0.025 * offset(random), at.longitude + spread * 0.03 * offset(random)};
    }
    return MakeTrackPlotPoints(track, PLOT_UNIT_KM);
}

// One receiver that roams over the ground of the three receivers above,
// each fix next to the one before: about half a pixel apart on a plot as
// wide as a 4K screen, less on smaller ones. Its way crosses the plot some
// two thousand times, never quite the same way.
inline TrackPlotPoints NeighbouringPoints(std::size_t count)
{
    std::vector<GeoPoint> track(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        track[i] = {-36.5 + 0.6 * std::sin(1000.7 * t + 0.3), 175.85 + 0.9 * std::sin(650.3 * t)};
    }
    return MakeTrackPlotPoints(track, PLOT_UNIT_KM);
}

// The resident high-water mark is reset to the present size.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident high-water mark, bytes.
inline double PeakMemory()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}
