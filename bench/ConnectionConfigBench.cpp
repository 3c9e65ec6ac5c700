// Loading hostile connection configuration files: how long LoadConnections
// takes and how many activity history lines it gives for files made of many
// tiny elements, read as a whole or through the recovery of a damaged file,
// and for deep nesting. Each file is written once to a temporary folder and
// loaded once per iteration. Also what the records of a full file cost to
// build.
//
// The counters: "history" is the number of history lines, "loaded" the
// number of connections loaded, "MiB" the file's size.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "ConnectionConfig.h"
#include "TempDir.h"

namespace {

enum class Shape {
    TinyElements,        // <connections><a/><a/>...</connections>
    TinyElementsCut,     // the same without the end tag: a damaged file
    DeepNesting,         // <connections><a><a><a>... never closed
    DeclarationsDamaged, // <connections><!a><!a>... never closed
    ManyAttributes,      // <connections><a a0="" a1="" ... /></connections>
    OneElementManyTags,  // <connections><a><a/><a/>...</a></connections>
};

// A document of the shape, size bytes long (give or take one element).
std::string HostileText(Shape shape, std::size_t size)
{
    std::string text = "<?xml version=\"1.0\" ?>\n<connections>";
    text.reserve(size + 32);
    if (shape == Shape::ManyAttributes) {
        text += "<a";
        for (std::size_t i = 0; text.size() + 32 < size; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        return text + "/></connections>\n";
    }
    if (shape == Shape::OneElementManyTags) {
        text += "<a>";
        while (text.size() + 32 < size)
            text += "<a/>";
        return text + "</a></connections>\n";
    }
    const std::string tail = shape == Shape::TinyElements ? "</connections>\n" : "";
    const char* piece = shape == Shape::DeepNesting           ? "<a>"
                        : shape == Shape::DeclarationsDamaged ? "<!a>"
                                                              : "<a/>";
    const std::size_t pieceSize = std::char_traits<char>::length(piece);
    while (text.size() + pieceSize + tail.size() <= size)
        text += piece;
    return text + tail;
}

void BM_LoadHostileConfig(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1)) * 1024 * 1024;
    TempDir folder;
    const std::string path = folder.File(kConnectionConfigFile);
    {
        std::ofstream out(path, std::ios::binary);
        out << HostileText(shape, size);
    }
    std::size_t history = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        const ConnectionLoad load = LoadConnections(path);
        history = load.m_lHistory.size();
        loaded = load.m_lConnections.size();
        benchmark::DoNotOptimize(load.m_nState);
    }
    state.counters["history"] = static_cast<double>(history);
    state.counters["loaded"] = static_cast<double>(loaded);
    state.counters["MiB"] = static_cast<double>(state.range(1));
}

void HostileShapes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"shape", "MiB"});
    for (const Shape shape : {Shape::TinyElements, Shape::TinyElementsCut, Shape::DeepNesting,
                              Shape::DeclarationsDamaged, Shape::ManyAttributes, Shape::OneElementManyTags}) {
        for (const int mebibytes : FullOrBrief<std::vector<int>>({1, 64}, {1}))
            bench->Args({static_cast<int>(shape), mebibytes});
    }
}
BENCHMARK(BM_LoadHostileConfig)->Apply(HostileShapes)->Unit(benchmark::kMillisecond)->Iterations(1);

// A good file of 256 connections, as the writer lays it out: the everyday
// cost of a start.
void BM_LoadFullConfig(benchmark::State& state)
{
    std::string elements;
    for (int i = 0; i < 256; ++i) {
        const std::string name = "Client" + std::to_string(i);
        elements += "<" + name + "><caption>" + name +
                    "@10.0.0.1:10110</caption><marvosk>NA</marvosk><bluetooth_uuid></bluetooth_uuid>"
                    "<android_data_format>LatLonAlt</android_data_format><connection_type>TCPIPClient"
                    "</connection_type><baud_rate>0</baud_rate><data_bits>0</data_bits><stop_bits>0</stop_bits>"
                    "<parity>N</parity><server_ip>10.0.0.1</server_ip><port>10110</port>"
                    "<http_server_address>www.example.com</http_server_address><http_server_page>/mypage.php"
                    "</http_server_page><http_method>GET</http_method><http_nmea_or_url>URL</http_nmea_or_url>"
                    "<connection_state>Disconnected</connection_state></" +
                    name + ">\n";
    }
    TempDir folder;
    const std::string path = folder.File(kConnectionConfigFile);
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" ?>\n<connections>\n" << elements << "</connections>\n";
    }
    for (auto _ : state) {
        const ConnectionLoad load = LoadConnections(path);
        if (load.m_lConnections.size() != 256)
            state.SkipWithError("not all 256 connections loaded");
        benchmark::DoNotOptimize(load.m_nState);
    }
}
BENCHMARK(BM_LoadFullConfig)->Unit(benchmark::kMillisecond);

std::size_t EntriesOf(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// 256 connection records built and dropped again, as a start builds them
// from the file: what a record costs before any of its transports is opened.
// The counters "fds" and "threads" are the descriptors and threads the 256
// records held together.
void BM_BuildConnectionRecords(benchmark::State& state)
{
    const std::size_t fdsBefore = EntriesOf("/proc/self/fd");
    const std::size_t threadsBefore = EntriesOf("/proc/self/task");
    std::size_t fds = 0;
    std::size_t threads = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CConnection>> records;
        records.reserve(256);
        for (int i = 0; i < 256; ++i)
            records.push_back(std::make_unique<CConnection>("Client" + std::to_string(i)));
        state.PauseTiming();
        fds = EntriesOf("/proc/self/fd") - fdsBefore;
        threads = EntriesOf("/proc/self/task") - threadsBefore;
        state.ResumeTiming();
    }
    state.counters["fds"] = static_cast<double>(fds);
    state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_BuildConnectionRecords)->Unit(benchmark::kMicrosecond);

} // namespace
