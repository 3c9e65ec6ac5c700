#pragma once
// Proprietary sentences: a manufacturer defines its own sentences, whose
// address field is "P" followed by the manufacturer's three-letter code
// ("$PGRME,..." is Garmin's). CNmeaP stands for every such sentence: it
// keeps the sentence whole, takes the code and looks the company up in its
// own CNmeaManufacturerList.
//
// Threads: none of their own; a list and the CNmeaP that holds it are used
// by one thread at a time. A lookup's result belongs to the caller.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "NmeaMessage.h"

// One entry of the manufacturer table.
class CNmeaManufacturer {
public:
    CNmeaManufacturer(const char* code, const char* company) : m_sCode(code), m_sCompany(company) {}
    virtual ~CNmeaManufacturer() = default;

    const std::string& GetCode() const { return m_sCode; }
    const std::string& GetCompany() const { return m_sCompany; }

private:
    std::string m_sCode;    // three upper-case letters
    std::string m_sCompany;
};

// The registered manufacturer codes with their company names: 334 entries
// sorted by code, 333 codes, the code "SRS" standing for two companies. A
// list is empty until its first look-up fills it.
class CNmeaManufacturerList {
public:
    CNmeaManufacturerList() = default;
    CNmeaManufacturerList(const CNmeaManufacturerList&) = delete;
    CNmeaManufacturerList& operator=(const CNmeaManufacturerList&) = delete;
    virtual ~CNmeaManufacturerList();

    // Appends the entry; the list owns it.
    virtual void Add(std::unique_ptr<CNmeaManufacturer> entry);
    virtual void RemoveAll();
    // Adds the 334 entries and sorts them; called on an empty list.
    virtual void Fill();
    // The company of the code, or the empty text; fills the list when it is
    // empty. Codes compare byte by byte, so case counts. For "SRS" the
    // search meets the second of the two entries first.
    virtual std::string Find(const std::string& code);
    // Orders the entries by code; entries of the same code keep their order.
    virtual void Sort();
    virtual std::string Find(const char* code);

    size_t Count() const { return m_apEntries.size(); }
    const CNmeaManufacturer& Entry(size_t index) const { return *m_apEntries[index]; }
    // How many codes the last Find compared with the key.
    int LastComparisons() const { return m_nComparisons; }

private:
    std::vector<std::unique_ptr<CNmeaManufacturer>> m_apEntries;
    int m_nComparisons = 0;
};

// Every proprietary sentence ("$P" + manufacturer code + ...).
class CNmeaP : public CNmeaMessage {
public:
    CNmeaP() : CNmeaMessage("P") {}

    // Empties the sentence text and the code; the company stays.
    void Clear() override;
    // Always succeeds: any checksum, or none, is accepted. Keeps the whole
    // text, takes the code from the three characters after the "P" (fewer
    // when the address field is shorter) and looks up its company.
    int Parse(const CNmeaSentence& sentence) override;
    // "$" + the kept sentence up to its first "*", CR or LF, then a fresh
    // checksum and CR LF: the sentence as it was received, never with its old
    // checksum or line end inside. An object that keeps no sentence composes
    // the bare proprietary address "$P".
    int Compose(CNmeaSentence& sentence) const override;
    // Copies the sentence text only.
    CNmeaP& Assign(const CNmeaP& other);

    CNmeaManufacturerList m_oManufacturers;
    std::string m_sSentence; // the whole text of the last parsed sentence
    std::string m_sCode;     // up to three characters after the "P"
    std::string m_sCompany;  // empty when the code is not in the list
};
