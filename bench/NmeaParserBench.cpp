// Throughput of the parser and the output set, in sentences per second, on a
// mixed receiver log (RMC, VTG, GGA, GSA, GSV, GLL, ZDA), against a baseline
// that only splits each line at commas into a reused vector. The parse runs
// also count heap allocations per sentence.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "HeapCount.h"
#include "NmeaOutputSet.h"
#include "NmeaParser.h"

namespace {

// Two epochs of a Navika-100 receiver (gpsd regression logs, BSD-2-Clause).
const std::vector<std::string>& MixedLog()
{
    // This function-local static is built on the first call and shared by every benchmark: 18
    // lines, two epochs of nine sentences each (RMC, VTG, GGA, GSA, three GSV, GLL, ZDA).
    static const std::vector<std::string> lines = {
        "$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*5B\r\n",
        "$GPVTG,338.51,T,0.00,M,0.068,N,0.126,K,A*24\r\n",
        "$GPGGA,223251.00,3757.92653,N,12231.94543,W,1,05,1.20,9.2,M,-25.1,M,,*6C\r\n",
        "$GPGSA,A,3,07,30,19,11,15,,,,,,,,2.88,1.20,2.62,1*10\r\n",
        "$GPGSV,3,1,12,28,70,351,18,30,61,093,28,17,52,181,,13,50,290,,1*67\r\n",
        "$GPGSV,3,2,12,07,32,111,29,11,24,068,25,19,22,197,27,15,18,314,,1*6C\r\n",
        "$GPGSV,3,3,12,08,03,037,,05,00,245,,01,17,085,,20,00,287,19,1*63\r\n",
        "$GPGLL,3757.92653,N,12231.94543,W,223251.00,A,A*7F\r\n",
        "$GPZDA,223251.00,21,04,2016,-00,00*4C\r\n",
        "$GPRMC,223252.00,A,3757.92653,N,12231.94543,W,0.032,312.66,210416,0.00,E,A,V*5B\r\n",
        "$GPVTG,312.66,T,0.00,M,0.032,N,0.059,K,A*2E\r\n",
        "$GPGGA,223252.00,3757.92653,N,12231.94543,W,1,05,1.20,9.2,M,-25.1,M,,*6F\r\n",
        "$GPGSA,A,3,07,30,19,11,15,,,,,,,,2.88,1.20,2.62,1*10\r\n",
        "$GPGSV,3,1,12,28,70,351,18,30,61,093,28,17,52,181,,13,50,290,,1*67\r\n",
        "$GPGSV,3,2,12,07,32,111,29,11,24,068,25,19,22,197,27,15,18,314,,1*6C\r\n",
        "$GPGSV,3,3,12,08,03,037,,05,00,245,,01,17,085,,20,00,287,19,1*63\r\n",
        "$GPGLL,3757.92653,N,12231.94543,W,223252.00,A,A*7C\r\n",
        "$GPZDA,223252.00,21,04,2016,-00,00*4F\r\n",
    };
    return lines;
}

// The sentence total is iterations times lines per iteration; for example, 1000 iterations of the
// 18-line log make 18000 sentences, and 36 allocations then give 0.002 allocs_per_sentence.
void CountSentences(benchmark::State& state, size_t perIteration, long allocations)
{
    const double sentences = static_cast<double>(state.iterations()) * static_cast<double>(perIteration);
    // Setting the items processed makes the library report a rate in items per second, here
    // sentences per second.
    state.SetItemsProcessed(static_cast<int64_t>(sentences));
    state.counters["allocs_per_sentence"] = static_cast<double>(allocations) / sentences;
}

void BM_LogBaselineSplit(benchmark::State& state)
{
    const auto& log = MixedLog();
    std::vector<std::string_view> fields;
    fields.reserve(32);
    // The heap counter is read before the loop and again after it, so only allocations made while
    // timing are counted.
    const long before = heap_count::Allocations();
    for (auto _ : state) {
        for (const std::string& line : log) {
            fields.clear();
            size_t start = 0;
            for (size_t i = 0; i < line.size(); ++i) {
                // Unlike BM_BaselineSplit, this splits only at commas, so the checksum and line
                // end stay inside the last field.
                if (line[i] == ',') {
                    fields.emplace_back(line.data() + start, i - start);
                    start = i + 1;
                }
            }
            fields.emplace_back(line.data() + start, line.size() - start);
            benchmark::DoNotOptimize(fields.data());
        }
    }
    CountSentences(state, log.size(), heap_count::Allocations() - before);
}
BENCHMARK(BM_LogBaselineSplit);

void BM_LogParse(benchmark::State& state)
{
    const auto& log = MixedLog();
    CNmeaParser parser;
    // One pass first, so the parser's texts have their capacity.
    for (const std::string& line : log) {
        // This untimed pass runs before the heap counter is read, so allocations made while the
        // parser's buffers first grow are left out of allocs_per_sentence.
        parser.SetSentence(line);
        parser.Parse();
    }
    const long before = heap_count::Allocations();
    for (auto _ : state) {
        for (const std::string& line : log) {
            parser.SetSentence(line);
            benchmark::DoNotOptimize(parser.Parse());
        }
    }
    CountSentences(state, log.size(), heap_count::Allocations() - before);
}
BENCHMARK(BM_LogParse);

void BM_LogParseDescribe(benchmark::State& state)
{
    const auto& log = MixedLog();
    CNmeaParser parser;
    // There is no warm-up pass here, so the first pass's allocations are counted together with
    // those of GetPlainText.
    const long before = heap_count::Allocations();
    for (auto _ : state) {
        for (const std::string& line : log) {
            parser.SetSentence(line);
            benchmark::DoNotOptimize(parser.Parse());
            // Passing data() to DoNotOptimize keeps the plain-text result from being optimized
            // away.
            benchmark::DoNotOptimize(parser.GetPlainText().data());
        }
    }
    CountSentences(state, log.size(), heap_count::Allocations() - before);
}
BENCHMARK(BM_LogParseDescribe);

void BM_OutputSetComposeAll(benchmark::State& state)
{
    // Every value is set once before the heap counter is read, so only BuildSentence is timed and
    // counted.
    CNmeaOutputSet set;
    GgaValues gga;
    std::strcpy(gga.m_szTime, "223251");
    gga.m_nQuality = 1;
    gga.m_nSatellites = 5;
    gga.m_dHdop = 1.2;
    gga.m_dAltitude = 9.2;
    gga.m_dGeoidSeparation = -25.1;
    gga.m_dLatitude = 3757.92653;
    gga.m_nLatitudeHemisphere = 1;
    gga.m_dLongitude = 12231.94543;
    gga.m_nLongitudeHemisphere = 2;
    set.SetGga(gga);
    set.SetHdt(274.07);
    GllValues gll;
    std::strcpy(gll.m_szTime, "223251");
    gll.m_dLatitude = 3757.92653;
    gll.m_nLatitudeHemisphere = 1;
    gll.m_dLongitude = 12231.94543;
    gll.m_nLongitudeHemisphere = 2;
    gll.m_nStatus = 1;
    set.SetGll(gll);
    SatelliteDopSettings satellites;
    satellites.m_nFixMode = 5;
    satellites.m_nGsvMessageNumber = 1;
    satellites.m_nGsvSatelliteCount = 12;
    for (int r = 1; r <= 12; ++r) {
        // Slot r - 1 gets values built from r; for example, r = 3 gives {3, 33, 213, 13} and GSA
        // PRN 3 in slot 2.
        satellites.m_aGsvSatellites[static_cast<size_t>(r - 1)] = {r, 30 + r, 210 + r, 10 + r};
        satellites.m_aGsaPrn[static_cast<size_t>(r - 1)] = r;
    }
    // fill(true) marks every slot as applied, not just the twelve filled above.
    satellites.m_abSatelliteApplied.fill(true);
    satellites.m_nGsaMode = 2;
    satellites.m_nGsaFixType = 3;
    satellites.m_dPdop = 2.88;
    satellites.m_dHdop = 1.2;
    satellites.m_dVdop = 2.62;
    set.SetGsa(satellites);
    set.SetGsv(satellites);
    RmcValues rmc;
    std::strcpy(rmc.m_szTime, "223251");
    std::strcpy(rmc.m_szDate, "210416");
    rmc.m_nStatus = 1;
    rmc.m_dSpeed = 0.068;
    rmc.m_dTrack = 338.51;
    rmc.m_dLatitude = 3757.92653;
    rmc.m_nLatitudeHemisphere = 1;
    rmc.m_dLongitude = 12231.94543;
    rmc.m_nLongitudeHemisphere = 2;
    set.SetRmc(rmc);
    set.SetVtg({338.51, 324.2, 0.068, 0.126});
    WplValues wpl;
    std::strcpy(wpl.m_szName, "WPTNME");
    set.SetWpl(wpl);
    ZdaValues zda;
    std::strcpy(zda.m_szTime, "223251");
    zda.m_nDay = 21;
    zda.m_nMonth = 4;
    zda.m_nYear = 2016;
    set.SetZda(zda);

    const long before = heap_count::Allocations();
    for (auto _ : state)
        for (int kind = NMEA_OUTPUT_GGA; kind <= NMEA_OUTPUT_ZDA; ++kind)
            benchmark::DoNotOptimize(set.BuildSentence(kind));
    // The 10 is the count of kinds the loop is taken to build per iteration, and it scales both
    // the rate and allocs_per_sentence.
    CountSentences(state, 10, heap_count::Allocations() - before);
}
BENCHMARK(BM_OutputSetComposeAll);

} // namespace
