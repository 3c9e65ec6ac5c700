// Throughput of the sentence text: field splitting, checksum and typed reads
// on typical RMC and GGA sentences.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "NmeaSentence.h"

namespace {

// Both sentences are whole receiver lines, with the leading "$", the "*hh" checksum and the CRLF,
// so every benchmark handles text just as a line would arrive.
const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

const std::string& Sentence(int64_t which)
{
    // Any argument other than 0 selects the GGA line; the registrations below pass only 0 and 1.
    return which == 0 ? kRmc : kGga;
}

void BM_SplitAllFields(benchmark::State& state)
{
    // The object is created once, outside the timed loop, so each iteration times AssignText on an
    // existing sentence rather than its construction.
    CNmeaSentence s;
    for (auto _ : state) {
        s.AssignText(Sentence(state.range(0)));
        const int count = s.CountFields();
        // The indices run from 0 through count + 1 inclusive; count + 1 is also the index
        // BM_Checksum passes to ChecksumState.
        for (int f = 0; f <= count + 1; ++f)
            benchmark::DoNotOptimize(s.FieldView(f));
    }
}
BENCHMARK(BM_SplitAllFields)->Arg(0)->Arg(1);

void BM_Checksum(benchmark::State& state)
{
    // The text is assigned once, so only CountFields and the checksum work fall inside the timed
    // loop.
    CNmeaSentence s(Sentence(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ChecksumState(s.CountFields() + 1));
}
BENCHMARK(BM_Checksum)->Arg(0)->Arg(1);

void BM_TypedReadsRmc(benchmark::State& state)
{
    CNmeaSentence s;
    for (auto _ : state) {
        // The indices follow the commas of kRmc: field 1 is the time 123519 (not read here), field
        // 2 the status "A", and field 9 the date 230394, read as an integer.
        s.AssignText(kRmc);
        benchmark::DoNotOptimize(s.ReadStatus(2));
        benchmark::DoNotOptimize(s.ReadDouble(3));
        benchmark::DoNotOptimize(s.ReadNorthSouth(4));
        benchmark::DoNotOptimize(s.ReadDouble(5));
        benchmark::DoNotOptimize(s.ReadEastWest(6));
        benchmark::DoNotOptimize(s.ReadDouble(7));
        benchmark::DoNotOptimize(s.ReadDouble(8));
        benchmark::DoNotOptimize(s.ReadInt(9));
        benchmark::DoNotOptimize(s.ReadDouble(10));
        benchmark::DoNotOptimize(s.ReadEastWest(11));
    }
}
BENCHMARK(BM_TypedReadsRmc);

void BM_TypedReadsGga(benchmark::State& state)
{
    CNmeaSentence s;
    for (auto _ : state) {
        // In kGga, fields 10 and 12 are the unit letters "M", taken as raw views, and fields 13
        // and 14 are the empty text in ",,*47", so the last two reads time empty input.
        s.AssignText(kGga);
        benchmark::DoNotOptimize(s.ReadDouble(2));
        benchmark::DoNotOptimize(s.ReadNorthSouth(3));
        benchmark::DoNotOptimize(s.ReadDouble(4));
        benchmark::DoNotOptimize(s.ReadEastWest(5));
        benchmark::DoNotOptimize(s.ReadInt(6));
        benchmark::DoNotOptimize(s.ReadInt(7));
        benchmark::DoNotOptimize(s.ReadDouble(8));
        benchmark::DoNotOptimize(s.ReadDouble(9));
        benchmark::DoNotOptimize(s.FieldView(10));
        benchmark::DoNotOptimize(s.ReadDouble(11));
        benchmark::DoNotOptimize(s.FieldView(12));
        benchmark::DoNotOptimize(s.ReadDouble(13));
        benchmark::DoNotOptimize(s.ReadInt(14));
    }
}
BENCHMARK(BM_TypedReadsGga);

void BM_ReadTime(benchmark::State& state)
{
    // Field 1 of kGga is "123519", the only field this benchmark parses.
    CNmeaSentence s(kGga);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ReadTime(1));
}
BENCHMARK(BM_ReadTime);

// Baseline: split the line at commas into a reused vector.
void BM_BaselineSplit(benchmark::State& state)
{
    std::vector<std::string_view> fields;
    // The reserve leaves room for 32 views, well above the 13 pieces RMC splits into, and clear()
    // keeps that capacity, so the timed loop does not grow the vector.
    fields.reserve(32);
    const std::string& line = Sentence(state.range(0));
    for (auto _ : state) {
        fields.clear();
        size_t start = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            // This baseline also splits at "*", so the checksum with its CRLF becomes a separate
            // last piece, e.g. "6A\r\n" for kRmc.
            if (line[i] == ',' || line[i] == '*') {
                fields.emplace_back(line.data() + start, i - start);
                start = i + 1;
            }
        }
        // The text after the last separator is added as the final piece, even when it is empty.
        fields.emplace_back(line.data() + start, line.size() - start);
        benchmark::DoNotOptimize(fields.data());
    }
}
BENCHMARK(BM_BaselineSplit)->Arg(0)->Arg(1);

} // namespace
