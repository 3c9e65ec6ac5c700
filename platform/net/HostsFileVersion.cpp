/*
 * Tells one version of the hosts file from another and decides whether an index read earlier may
 * answer a later question. Current stats the path and gives the kept index again when its version
 * matches and it is settled; otherwise it reads the file anew, at most as often as the question's
 * readsLeft allows. A read counts only when fstat gives the same version before and after it. A
 * read within the clock grain of the last change must also read the same bytes a second time.
 */
#include "HostsFileParts.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace hosts_file;

Version hosts_file::VersionOf(const struct stat& info)
{
    return Version{static_cast<unsigned long long>(info.st_dev),  static_cast<unsigned long long>(info.st_ino),
                   static_cast<long long>(info.st_size),          static_cast<long long>(info.st_mtim.tv_sec),
                   static_cast<long long>(info.st_mtim.tv_nsec),  static_cast<long long>(info.st_ctim.tv_sec),
                   static_cast<long long>(info.st_ctim.tv_nsec)};
}

WallTime hosts_file::ChangeTimeOf(const struct stat& info)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

WallTime hosts_file::SettledUntil(WallTime began, WallTime changed)
{
    if (began - changed >= kHostsFileClockGrain)
        return kAlways;
    if (changed - began >= kHostsFileClockGrain)
        return changed - kHostsFileClockGrain;
    return kNever;
}

std::shared_ptr<const CHostsFile::Index> CHostsFile::Current(Question& question)
{
    question.readFile = false;
    struct stat named {};
    // A file that is gone drops the kept index, so one made again later is read anew.
    if (stat(m_path.c_str(), &named) != 0) {
        m_pIndex.reset();
        return nullptr;
    }
    if (m_pIndex && m_pIndex->version == VersionOf(named) && m_pIndex->Settled(m_clock))
        return m_pIndex;

    // Dropped before the reads, so a read that fails or runs out of tries leaves no index kept.
    m_pIndex.reset();
    while (question.readsLeft > 0) {
        --question.readsLeft;
        CUniqueFd fd = OpenRegularFileFd(m_path, O_RDONLY);
        struct stat before {};
        if (!fd || fstat(fd.Get(), &before) != 0)
            return nullptr;
        ++m_nReads;
        const WallTime began = m_clock();
        // A negative size from fstat is taken as 0.
        auto index = std::make_shared<Index>(static_cast<std::size_t>(std::max<off_t>(before.st_size, 0)));
        // The read gives matching lines to the question as it adds them, so each try forgets what
        // a try before it said.
        question.Begin();
        CByteSum sum;
        if (!index->ReadNames(fd.Get(), question, sum))
            return nullptr;
        struct stat after {};
        if (fstat(fd.Get(), &after) != 0)
            return nullptr;
        if (!(VersionOf(after) == VersionOf(before)))
            continue; // it changed while it was read
        // A write under way when the read began had already moved the
        // times on: a read within the grain of the last change is read
        // once more, and counts only when both read the same.
        index->settledUntil = SettledUntil(began, ChangeTimeOf(before));
        // Only a read close to the change is checked against its own bytes.
        if (index->settledUntil == kNever && !BeginsWith(fd.Get(), sum))
            continue;
        index->file = std::move(fd);
        index->version = VersionOf(before);
        question.readFile = true;
        // A full index answers only the question that read it.
        if (!index->full)
            m_pIndex = index;
        return index;
    }
    return nullptr;
}
