/*
 * Loads and saves the connection list and tells whether it changed since loading. LoadConnections
 * reads the file whole, parses it into stored connections and turns each into a CConnection record
 * without transports. SaveConnections composes the new document first, then reads the file now on
 * disk and, when that does not load whole, keeps a copy under a new name before replacing it.
 * ConnectionSnapshot collects the names as loaded, and ConnectionsChanged compares them with the
 * current ones.
 */
#include "ConnectionConfig.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "ConfigCompose.h"
#include "ConfigFileStore.h"
#include "TextFormat.h"

namespace {

// The record of an admitted connection, without transports.
std::unique_ptr<CConnection> MakeRecord(const StoredConnection& stored)
{
    auto connection = std::make_unique<CConnection>(stored.m_sName);
    connection->m_sCaption = stored.m_sCaption;
    connection->m_nType = stored.m_nType;
    connection->m_bServerMode = stored.m_bServerMode;
    connection->m_bMarvosk = stored.m_bMarvosk;
    connection->SetBluetoothUuid(stored.m_sBluetoothUuid);
    connection->m_bAndroidNmea = stored.m_bAndroidNmea;
    connection->m_nBaudRate = stored.m_nBaudRate;
    connection->m_nDataBits = stored.m_nDataBits;
    connection->m_dStopBits = stored.m_dStopBits;
    connection->m_cParity = stored.m_cParity;
    connection->SetServerIp(stored.m_sServerIp);
    connection->SetPortText(stored.m_sPort);
    connection->m_nComPort = stored.m_nComPort;
    connection->SetHttpServer(stored.m_sHttpServer);
    connection->SetHttpPage(stored.m_sHttpPage);
    connection->m_bHttpPost = stored.m_bHttpPost;
    connection->m_bHttpNmea = stored.m_bHttpNmea;
    return connection;
}

// Whether the document at path loads whole: well-formed, with the root
// "connections", and every connection element in it loaded.
bool LoadsWhole(std::string_view text, const std::string& path)
{
    // The same parser as loading, so "whole" means what a load would report: state Loaded with no
    // element left out. A wrong root, a damaged document or any refused connection fails it.
    const ConfigReading reading = ReadConfigDocument(text, path);
    return reading.m_nState == ConfigFileState::Loaded && reading.m_nLeftOut == 0;
}

} // namespace

ConnectionLoad LoadConnections(const std::string& path)
{
    ConnectionLoad result;
    std::string text;
    std::string reason;
    // A missing file gives a Missing result with no history text and no records; a read failure or
    // a file over kMaxConfigFileSize gives Unreadable with one history line and no records.
    switch (ReadWholeRegularFile(path, kMaxConfigFileSize, text, reason)) {
    case FileReadOutcome::Missing:
        result.m_nState = ConfigFileState::Missing;
        return result;
    case FileReadOutcome::Failed:
    case FileReadOutcome::TooLarge:
        result.m_nState = ConfigFileState::Unreadable;
        result.m_lHistory.push_back(
            StringFormat("%s could not be read: %s. No connections were loaded.", path.c_str(), reason.c_str()));
        return result;
    case FileReadOutcome::Read:
        break;
    }
    ConfigReading reading = ReadConfigDocument(text, path);
    // State, count left out and history come straight from the parser; the records are made
    // afterwards, one per stored connection, in the order the parser gave them.
    result.m_nState = reading.m_nState;
    result.m_nLeftOut = reading.m_nLeftOut;
    result.m_lHistory = std::move(reading.m_lHistory);
    // A damaged file's line has said so already.
    if (reading.m_nState == ConfigFileState::Loaded && reading.m_nLeftOut > 0)
        result.m_lHistory.push_back(StringFormat("A copy of %s as it is now will be kept as %s%s<date>-<time> "
                                                 "before it is saved over, so that the connections left out are "
                                                 "not lost.",
                                                 path.c_str(), path.c_str(), kBackupMarker));
    for (const StoredConnection& stored : reading.m_lConnections)
        result.m_lConnections.push_back(MakeRecord(stored));
    return result;
}

SaveConnectionsResult SaveConnections(const std::string& path, const std::vector<const CConnection*>& connections,
                                      const std::function<void()>& beforeReplace)
{
    SaveConnectionsResult result;
    // fail fills m_sError and returns a copy of result, so anything already set, such as a kept
    // backup's name and history text, goes back with the error.
    const auto fail = [&](const std::string& reason) {
        result.m_sError =
            StringFormat("The connections could not be saved to %s: %s.", path.c_str(), reason.c_str());
        return result;
    };

    std::string reason;
    // Composed before the disk is touched, so a connection the composer refuses fails the save
    // with nothing written; any non-empty reason counts as failure.
    const std::string document = ComposeConfigDocument(connections, reason);
    if (!reason.empty())
        return fail(reason);

    // An old file that does not load whole is kept before it is replaced,
    // so that the connections left out of it are not lost; one that cannot
    // be read at all is not replaced.
    const std::string target = WriteTargetOf(path);
    std::string old;
    switch (ReadWholeRegularFile(target, kMaxConfigFileSize, old, reason)) {
    case FileReadOutcome::Missing:
        break;
    case FileReadOutcome::Failed:
        return fail(StringFormat("the existing file cannot be read to keep a copy of it (%s)", reason.c_str()));
    case FileReadOutcome::Read:
    // A file over the size limit goes through the same test, so it too is copied when LoadsWhole
    // does not accept what was read.
    case FileReadOutcome::TooLarge: {
        if (LoadsWhole(old, path))
            break;
        // The copy is taken of target but named after path, with the current time; m_sBackup
        // receives the name actually used.
        reason = KeepCopyUnderNewName(target, path, std::time(nullptr), result.m_sBackup);
        if (!reason.empty())
            return fail(StringFormat("a copy of the existing file cannot be kept beside it (%s)", reason.c_str()));
        result.m_bBackedUp = true;
        result.m_sHistory = StringFormat("%s did not load whole: a copy of it as it was before this save was kept "
                                         "as %s.",
                                         path.c_str(), result.m_sBackup.c_str());
        break;
    }
    }

    // Reached only when no copy was needed or the copy succeeded; beforeReplace is passed through
    // to the store.
    reason = ReplaceFileWith(target, document, beforeReplace);
    if (!reason.empty())
        return fail(reason);
    result.m_bSaved = true;
    return result;
}

// ---------------------------------------------------------------- change test

bool ConnectionSnapshot::Add(const std::string& name)
{
    // A linear search keeps first-seen order: Add("A"), Add("B"), Add("A") leaves [A, B], and the
    // third call returns false.
    if (std::find(m_lNames.begin(), m_lNames.end(), name) != m_lNames.end())
        return false;
    m_lNames.push_back(name);
    return true;
}

bool ConnectionsChanged(const std::vector<std::string>& currentNames, const ConnectionSnapshot& snapshot)
{
    const std::vector<std::string>& loaded = snapshot.Names();
    // Another count means changed. Otherwise every current name must be among the snapshot's
    // names; order does not matter, so snapshot [A, B] against current [B, A] is unchanged,
    // against [A, C] changed.
    if (currentNames.size() != loaded.size())
        return true;
    const std::unordered_set<std::string> known(loaded.begin(), loaded.end());
    return std::any_of(currentNames.begin(), currentNames.end(),
                       [&known](const std::string& name) { return !known.contains(name); });
}
