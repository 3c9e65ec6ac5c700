#include "NmeaProprietarySentences.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

struct ManufacturerCode {
    const char* code;
    const char* company;
};

// The manufacturer mnemonic codes with the companies the NMEA registered them
// for, as its public list gives them (the "Proprietary Manufacturer Mnemonic
// Code" list of nmea.org, web.nmea.org/External/WCPages/WCWebContent/
// webcontentpage.aspx?ContentID=364, here as copied into the NMEA 0183
// dissector of Wireshark, epan/dissectors/packet-nmea0183.c). Two entries are
// not in that list:
//   - "SRS" stands for two companies: Scientific Radio Systems, which holds
//     the code today, and before it Shipmate, Rauff & Sorensen, as the older
//     list in K. Betke, "The NMEA 0183 Protocol" (2000, rev. 2001), gives it.
//   - "MGM": neither list has it; both have Magellan Corporation under the
//     neighbouring "MGN", which this entry stands for.
// Sorted by code; the two "SRS" entries in this order.
const ManufacturerCode kManufacturers[] = {
    {"AAR", "Asian American Resources"},
    {"ACE", "Auto-Comm Engineering Corporation"},
    {"ACR", "ACR Electronics, Inc."},
    {"ACS", "Arco Solar Inc."},
    {"ACT", "Advanced Control Technology"},
    {"AGI", "Airguide Instrument Co."},
    {"AHA", "Autohelm of America"},
    {"AIP", "AIPHONE Corporation"},
    {"ALD", "Alden Electronics, Inc."},
    {"AMR", "AMR Systems"},
    {"AMT", "Airmar Technology Corporation"},
    {"ANS", "Antenna Specialists"},
    {"ANX", "Analytyx Electronic Systems"},
    {"ANZ", "Anschutz of America"},
    {"APC", "Apelco Electronics & Navigation"},
    {"APN", "American Pioneer, Inc."},
    {"APX", "Amperex, Inc."},
    {"AQC", "Aqua-Chem, Inc."},
    {"AQD", "AquaDynamics, Inc."},
    {"AQM", "Aqua Meter Instrument Corp."},
    {"ASP", "American Solar Power"},
    {"ATE", "Aetna Engineering"},
    {"ATM", "Atlantic Marketing Company"},
    {"ATR", "Airtron"},
    {"ATV", "Activation, Inc."},
    {"AVN", "Advanced Navigation, Inc."},
    {"AWA", "Awa New Zealand, Ltd."},
    {"BBL", "BBL Industries, Inc."},
    {"BBR", "BBR and Associates"},
    {"BDV", "Brisson Development, Inc."},
    {"BEC", "Boat Electric Corporation"},
    {"BGS", "Barringer Geoservice"},
    {"BGT", "Brookes and Gatehouse, Inc."},
    {"BHE", "BH Electronics"},
    {"BHR", "Bahr Technologies, Inc."},
    {"BLB", "Bay Laboratories"},
    {"BMC", "BMC"},
    {"BME", "Bartel Marine Electronics"},
    {"BNI", "Neil Brown Instrument Systems"},
    {"BNS", "Bowditch Navigation Systems"},
    {"BRM", "Mel Barr Company"},
    {"BRY", "Byrd Industries"},
    {"BTH", "Benthos, Inc."},
    {"BTK", "Baltek Corporation"},
    {"BTS", "Boat Sentry, Inc."},
    {"BXA", "Bendix-Avalex, Inc."},
    {"CAT", "Catel"},
    {"CBN", "Cybernet Marine Products"},
    {"CCA", "Copal Corporation of America"},
    {"CCC", "Coastel Communications Company"},
    {"CCL", "Coastal Climate Company"},
    {"CCM", "Coastal Communications"},
    {"CDC", "Cordic Company"},
    {"CEC", "Ceco Communications, Inc."},
    {"CHI", "Charles Industries, Ltd."},
    {"CKM", "Cinkel Marine Electronics"},
    {"CMA", "Soc Nouvelle D'equip Calvados"},
    {"CMC", "Coe Manufacturing Company"},
    {"CME", "Cushman Electronics, Inc."},
    {"CMP", "C-MAP, s.r.l. (Italy)"},
    {"CMS", "Coastal Marine Sales Company"},
    {"CMV", "Coursemaster USA, Inc."},
    {"CNI", "Continental Instruments"},
    {"CNV", "Coastal Navigator"},
    {"CNX", "Cynex Manufacturing Company"},
    {"CPL", "Computrol, Inc."},
    {"CPN", "CompuNav"},
    {"CPS", "Columbus Positioning, Ltd."},
    {"CPT", "CPT, Inc."},
    {"CRE", "Crystal Electronics, Ltd."},
    {"CRO", "The Caro Group"},
    {"CRY", "Crystek Crystals Corporation"},
    {"CSM", "COMSAT Maritime Services"},
    {"CST", "CAST, Inc."},
    {"CSV", "Combined Services"},
    {"CTA", "Current Alternatives"},
    {"CTB", "Cetec Benmar"},
    {"CTC", "Cell-Tech Communications"},
    {"CTE", "Castle Electronics"},
    {"CTL", "C-Tech, Ltd."},
    {"CWD", "Cubic Western Data"},
    {"CWV", "Celwave RF, Inc."},
    {"CYZ", "CYZ, Inc."},
    {"DCC", "Dolphin Components Corporation"},
    {"DEB", "Debeg GmbH (Germany)"},
    {"DFI", "Defender Industries, Inc."},
    {"DGC", "Digicourse, Inc."},
    {"DME", "Delorme"},
    {"DMI", "Datamarine International"},
    {"DNS", "Dornier System"},
    {"DNT", "Del Norte Technology, Inc."},
    {"DPS", "Danaplus, Inc."},
    {"DRL", "RL Drake Company"},
    {"DSC", "Dynascan Corporation"},
    {"DYN", "Dynamote Corporation"},
    {"DYT", "Dytek Laboratories, Inc."},
    {"EBC", "Emergency Beacon Corporation"},
    {"ECT", "Echotec, Inc."},
    {"EEV", "EEV, Inc."},
    {"EFC", "Efcom Communication Systems"},
    {"ELD", "Electronic Devices, Inc."},
    {"EMC", "Electric Motion Company"},
    {"EMS", "Electro Marine Systems, Inc."},
    {"ENA", "Energy Analysts, Inc."},
    {"ENC", "Encron, Inc."},
    {"EPM", "EPSCO Marine"},
    {"EPT", "Eastprint, Inc."},
    {"ERC", "The Ericsson Corporation"},
    {"ESA", "European Space Agency"},
    {"FDN", "FluiDyne"},
    {"FEC", "Furuno Electric Company"},
    {"FHE", "Fish Hawk Electronics"},
    {"FJN", "Jon Fluke Company"},
    {"FMM", "First Mate Marine Autopilots"},
    {"FNT", "Franklin Net and Twine, Ltd."},
    {"FRC", "The Fredericks Company"},
    {"FTG", "Thomas G Faria Corporation"},
    {"FUJ", "Fujitsu Ten Corporation of America"},
    {"FUR", "Furuno USA, Inc."},
    {"GAM", "GRE America, Inc."},
    {"GCA", "Gulf Cellular Associates"},
    {"GES", "Geostar Corporation"},
    {"GFC", "Graphic Controls Corporation"},
    {"GIS", "Galax Integrated Systems"},
    {"GPI", "Global Positioning Instrument Corporation"},
    {"GRM", "Garmin Corporation"},
    {"GSC", "Gold Star Company, Ltd."},
    {"GTO", "GRO Electronics"},
    {"GVE", "Guest Corporation"},
    {"GVT", "Great Valley Technology"},
    {"HAL", "HAL Communications Corporation"},
    {"HAR", "Harris Corporation"},
    {"HIG", "Hy-Gain"},
    {"HIT", "Hi-Tec"},
    {"HPK", "Hewlett-Packard"},
    {"HRC", "Harco Manufacturing Company"},
    {"HRT", "Hart Systems, Inc."},
    {"HTI", "Heart Interface, Inc."},
    {"HUL", "Hull Electronics Company"},
    {"HWM", "Honeywell Marine Systems"},
    {"ICO", "Icom of America, Inc."},
    {"IFD", "International Fishing Devices"},
    {"IFI", "Instruments for Industry"},
    {"IME", "Imperial Marine Equipment"},
    {"IMI", "International Marine Instruments"},
    {"IMM", "ITT Mackay Marine"},
    {"IMP", "Impulse Manufacturing, Inc."},
    {"IMT", "International Marketing and Trading, Inc."},
    {"INM", "Inmar Electronics and Sales"},
    {"INT", "Intech, Inc."},
    {"IRT", "Intera Technologies, Ltd."},
    {"IST", "Innerspace Technology, Inc."},
    {"ITM", "Intermarine Electronics, Inc."},
    {"ITR", "Itera, Ltd."},
    {"JAN", "Jan Crystals"},
    {"JFR", "Ray Jefferson"},
    {"JMT", "Japan Marine Telecommunications"},
    {"JRC", "Japan Radio Company, Ltd."},
    {"JRI", "J-R Industries, Inc."},
    {"JTC", "J-Tech Associates, Inc."},
    {"JTR", "Jotron Radiosearch, Ltd."},
    {"KBE", "KB Electronics, Ltd."},
    {"KBM", "Kennebec Marine Company"},
    {"KLA", "Klein Associates, Inc."},
    {"KMR", "King Marine Radio Corporation"},
    {"KNG", "King Radio Corporation"},
    {"KOD", "Koden Electronics Company, Ltd."},
    {"KRP", "Krupp International, Inc."},
    {"KVH", "KVH Company"},
    {"KYI", "Kyocera International, Inc."},
    {"LAT", "Latitude Corporation"},
    {"LEC", "Lorain Electronics Corporation"},
    {"LMM", "Lamarche Manufacturing Company"},
    {"LRD", "Lorad"},
    {"LSE", "Littlemore Scientific (ELSEC) Engineering"},
    {"LSP", "Laser Plot, Inc."},
    {"LTF", "Littlefuse, Inc."},
    {"LWR", "Lowrance Electronics Corporation"},
    {"MCL", "Micrologic, Inc."},
    {"MDL", "Medallion Instruments, Inc."},
    {"MEC", "Marine Engine Center, Inc."},
    {"MEG", "Maritec Engineering GmbH (Germany)"},
    {"MES", "Marine Electronics Services, Inc."},
    {"MFR", "Modern Products, Ltd."},
    {"MFW", "Frank W. Murphy Manufacturing"},
    {"MGM", "Magellan Corporation"},
    {"MGS", "MG Electronic Sales Corporation"},
    {"MIE", "Mieco, Inc."},
    {"MIM", "Marconi International Marine"},
    {"MLE", "Martha Lake Electronics"},
    {"MLN", "Matlin Company"},
    {"MLP", "Marlin Products"},
    {"MLT", "Miller Technologies"},
    {"MMB", "Marsh-McBirney, Inc."},
    {"MME", "Marks Marine Engineering"},
    {"MMP", "Metal Marine Pilot, Inc."},
    {"MMS", "Mars Marine Systems"},
    {"MNI", "Micro-Now Instrument Company"},
    {"MNT", "Marine Technology"},
    {"MNX", "Marinex"},
    {"MOT", "Motorola Communications & Electronics"},
    {"MPN", "Memphis Net and Twine Company, Inc."},
    {"MQS", "Marquis Industries, Inc."},
    {"MRC", "Marinecomp, Inc."},
    {"MRE", "Morad Electronics Corporation"},
    {"MRP", "Mooring Products of New England"},
    {"MRR", "II Morrow, Inc."},
    {"MRS", "Marine Radio Service"},
    {"MSB", "Mitsubishi Electric Company, Ltd."},
    {"MSE", "Master Electronics"},
    {"MSM", "Master Mariner, Inc."},
    {"MST", "Mesotech Systems, Ltd."},
    {"MTA", "Marine Technical Associates"},
    {"MTG", "Marine Technical Assistance Group"},
    {"MTK", "Martech, Inc."},
    {"MTR", "The MITRE Corporation"},
    {"MTS", "Mets, Inc."},
    {"MUR", "Murata Erie North America"},
    {"MVX", "Magnavox Advanced Products and Systems Company"},
    {"MXX", "Maxxima Marine"},
    {"NAT", "Nautech, Ltd."},
    {"NEF", "New England Fishing Gear"},
    {"NGS", "Navigation Sciences, Inc."},
    {"NMR", "Newmar"},
    {"NOM", "Nav-Com, Inc."},
    {"NOV", "NovAtel Communications, Ltd."},
    {"NSM", "Northstar Marine"},
    {"NTK", "Novatech Designs, Ltd."},
    {"NVC", "Navico"},
    {"NVO", "Navionics, s.p.a. (Italy)"},
    {"NVS", "Navstar"},
    {"OAR", "On-Line Applications Research (OAR) Corporation"},
    {"ODE", "Ocean Data Equipment Corporation"},
    {"ODN", "Odin Electronics, Inc."},
    {"OIN", "Ocean Instruments, Inc."},
    {"OKI", "Oki Electric Industry Company, Ltd."},
    {"OLY", "Navstard, Ltd. (Polytechnic Electronics)"},
    {"OMN", "Omnetics Corporation"},
    {"ORE", "Ocean Research"},
    {"OTK", "Ocean Technology"},
    {"PCE", "Pace"},
    {"PDM", "Prodelco Marine Systems"},
    {"PLA", "Plath C Division of Litton Industries"},
    {"PLI", "Pilot Instruments"},
    {"PMI", "Pernicka Marine Instruments"},
    {"PMP", "Pacific Marine Products"},
    {"PRK", "Perko, Inc."},
    {"PSM", "Pearce-Simpson, Inc."},
    {"PTC", "Petro-Com"},
    {"PTG", "PTI/Guest"},
    {"PTH", "Pathcom, Inc."},
    {"RAC", "Racal Marine, Inc."},
    {"RAE", "RCA Astro-Electronics"},
    {"RAY", "Raytheon Marine Company"},
    {"RCA", "RCA Service Company"},
    {"RCH", "Roach Engineering"},
    {"RCI", "Rochester Instruments, Inc."},
    {"RDI", "Radar Devices"},
    {"RDM", "Ray-Dar Manufacturing Company"},
    {"REC", "Ross Engineering Company"},
    {"RFP", "Rolfite Products, Inc."},
    {"RGC", "RCA Global Communications"},
    {"RGY", "Regency Electronics, Inc."},
    {"RME", "Racal Marine Electronics"},
    {"RMR", "RCA Missile and Radar"},
    {"RSL", "Ross Laboratories, Inc."},
    {"RSM", "Robertson-Shipmate USA"},
    {"RTN", "Robertson Tritech Nyaskaien (Norway)"},
    {"RWI", "Rockwell International"},
    {"SAI", "SAIT, Inc."},
    {"SBR", "Sea-Bird Electronics, Inc."},
    {"SCR", "Signalcrafters, Inc."},
    {"SEA", "Sea, Inc."},
    {"SEC", "Sercel Electronics of Canada"},
    {"SEP", "Steel and Engine Products"},
    {"SFN", "Seafarer Navigation International"},
    {"SGC", "SGC, Inc."},
    {"SIG", "Signet, Inc."},
    {"SIM", "Simrad, Inc."},
    {"SKA", "Skantek Corporation"},
    {"SKP", "Skipper Electronics A/S (Norway)"},
    {"SME", "Shakespeare Marine Electronics"},
    {"SMF", "Seattle Marine and Fishing Supply Company"},
    {"SMI", "Sperry Marine, Inc."},
    {"SML", "Simerl Instruments"},
    {"SNV", "STARNAV Corporation (Canada)"},
    {"SOM", "Sound Marine Electronics"},
    {"SOV", "Sell Overseas America"},
    {"SPL", "Spelmar"},
    {"SPT", "Sound Powered Telephone"},
    {"SRD", "SRD Labs"},
    {"SRS", "Shipmate, Rauff & Sorensen, A/S"},
    {"SRS", "Scientific Radio Systems, Inc."},
    {"SRT", "Standard Radio and Telefon AB (Sweden)"},
    {"SSI", "Sea Scout Industries"},
    {"STC", "Standard Communications"},
    {"STI", "Sea-Temp Instrument Corporation"},
    {"STM", "SI-TEX Marine Electronics"},
    {"SVY", "Savoy Electronics"},
    {"SWI", "Swoffer Marine Instruments"},
    {"TBB", "Thompson Brothers Boat Manufacturing"},
    {"TCN", "Trade Commission of Norway"},
    {"TDL", "Tideland Signal"},
    {"THR", "Thrane and Thrane A/A (Denmark)"},
    {"TLS", "Telesystems"},
    {"TMT", "Tamtech, Ltd."},
    {"TNL", "Trimble Navigation, Inc."},
    {"TRC", "Tracor, Inc."},
    {"TSI", "Techsonic Industries, Inc."},
    {"TTK", "Talon Technology Corporation"},
    {"TTS", "Transtector Systems, Inc."},
    {"TWC", "Transworld Communications"},
    {"TXI", "Texas Instruments, Inc."},
    {"UME", "UMEC"},
    {"UNF", "Uniforce Electronics Company"},
    {"UNI", "Uniden Corporation of America"},
    {"UNP", "Unipas, Inc."},
    {"VAN", "Vanner, Inc."},
    {"VAR", "Varian Eimac Associates"},
    {"VCM", "Videocom"},
    {"VEX", "Vexilar"},
    {"VIS", "Vessel Information Systems"},
    {"VMR", "Vast Marketing Corporation"},
    {"WAL", "Walport USA"},
    {"WBG", "Westberg Manufacturing"},
    {"WEC", "Westinghouse Electric Corporation"},
    {"WHA", "W-H Autopilots, Inc."},
    {"WMM", "Wait Manufacturing and Marine Sales Company"},
    {"WMR", "Wesmar Electronics"},
    {"WNG", "Winegard Company"},
    {"WSE", "Wilson Electronics Corporation"},
    {"WST", "West Electronics, Ltd."},
    {"WTC", "Watercom"},
    {"YAS", "Yaesu Electronics (Japan)"},
};

} // namespace

// Manufacturer list ----------------------------------------------------------

CNmeaManufacturerList::~CNmeaManufacturerList()
{
    RemoveAll();
}

void CNmeaManufacturerList::Add(std::unique_ptr<CNmeaManufacturer> entry)
{
    m_apEntries.push_back(std::move(entry));
}

void CNmeaManufacturerList::RemoveAll()
{
    m_apEntries.clear();
}

void CNmeaManufacturerList::Fill()
{
    m_apEntries.reserve(m_apEntries.size() + std::size(kManufacturers));
    for (const ManufacturerCode& m : kManufacturers)
        Add(std::make_unique<CNmeaManufacturer>(m.code, m.company));
    Sort();
}

void CNmeaManufacturerList::Sort()
{
    std::stable_sort(m_apEntries.begin(), m_apEntries.end(),
                     [](const auto& a, const auto& b) { return a->GetCode() < b->GetCode(); });
}

std::string CNmeaManufacturerList::Find(const std::string& code)
{
    m_nComparisons = 0;
    if (m_apEntries.empty())
        Fill();
    // A halving search that gives up after a fixed number of probes: a code
    // between two neighbours of the table leaves low one below high, and the
    // search then probes low until the budget is spent.
    const int n = static_cast<int>(m_apEntries.size());
    int low = 0;
    int high = n;
    int middle = n / 2;
    int remaining = middle >= 10 ? middle + 2 : 10;
    while (middle < n) {
        const int order = code.compare(m_apEntries[static_cast<size_t>(middle)]->GetCode());
        ++m_nComparisons;
        if (order == 0)
            return m_apEntries[static_cast<size_t>(middle)]->GetCompany();
        if (order < 0)
            high = middle;
        else
            low = middle;
        if (low == high)
            break;
        middle = (low + high) / 2;
        if (--remaining < 0)
            break;
    }
    return std::string();
}

std::string CNmeaManufacturerList::Find(const char* code)
{
    return Find(std::string(code != nullptr ? code : ""));
}

// P -------------------------------------------------------------------------

void CNmeaP::Clear()
{
    m_sSentence.clear();
    m_sCode.clear();
}

int CNmeaP::Parse(const CNmeaSentence& sentence)
{
    m_sSentence = sentence.GetText();
    const std::string_view address = sentence.FieldView(0);
    m_sCode.assign(address.size() > 1 ? address.substr(1, 3) : std::string_view());
    m_sCompany = m_oManufacturers.Find(m_sCode);
    return 1;
}

int CNmeaP::Compose(CNmeaSentence& sentence) const
{
    // The body runs from the character after the start character ("$") to
    // the first "*", CR or LF.
    std::string_view body;
    if (m_sSentence.size() > 1) {
        body = std::string_view(m_sSentence).substr(1);
        body = body.substr(0, body.find_first_of("*\r\n"));
    }
    std::string text = "$";
    text += body.empty() ? std::string_view(GetMnemonic()) : body;
    sentence.AssignText(text);
    sentence.AppendChecksum();
    return 1;
}

CNmeaP& CNmeaP::Assign(const CNmeaP& other)
{
    m_sSentence = other.m_sSentence;
    return *this;
}
