/*
 * Identifies a recorded service call by matching its trap vector and function code against a
 * constant table whose rows also describe the parameters. FindServiceCall reads the loaded
 * kernel's version and passes it to findServiceCall, because the version decides which vector some
 * rows answer to. Error codes, category labels and the list of distinct call names are served from
 * constant data in the same way. The tables are never modified, so the pointers and spans handed
 * out stay valid for the whole run.
 */
#include "addins/rtos/kntrace/service_call_table.h"

#include "addins/rtos/library/rtos_library.h"

#include <cstring>

namespace qel::rtos {
namespace {

constexpr ParameterSlot none{};
constexpr ParameterSlot D(const char* name) { return {name, kDecimalFormat}; }
constexpr ParameterSlot H(const char* name) { return {name, kHexFormat}; }
// The usual returned value, and the default in row(); being a ParameterSlot like the others, it
// can be replaced by none.
constexpr ParameterSlot ercd{"ercd=", kHexFormat};

// Slots are positional: inputs go in the order R1, R2, R3, then a0, and outputs o1 to o3 follow R1
// to R3. wai_flg therefore passes none for o1 so that flgptn lands in the second output. ret_int
// and ext_tsk pass none for the returned slot to suppress the default ercd.
constexpr ServiceCallRecord row(std::uint32_t code, const char* name, std::uint32_t vector, std::uint32_t category,
                                ParameterSlot r1, ParameterSlot r2, ParameterSlot r3, ParameterSlot a0,
                                ParameterSlot returned = ercd, ParameterSlot o1 = none, ParameterSlot o2 = none,
                                ParameterSlot o3 = none) {
    return {code, name, vector, category, {r1, r2, r3, a0}, returned, {o1, o2, o3}};
}

// A function code alone is not unique: 0x000 is sta_tsk on vector 63 and vrst_msg on 55, and 0x101
// occurs on four vectors. Only code and vector together select a row, and the search takes the
// first match, so row order matters. Keep kServiceCallCount equal to the number of rows: too many
// rows fail to compile, but too few silently leave default rows at the end.
constexpr std::array<ServiceCallRecord, kServiceCallCount> kTable{{
    row(0x000, "sta_tsk", 63, 0, none, H("stacd"), none, D("tskid")),
    row(0x002, "ter_tsk", 63, 0, none, none, none, D("tskid")),
    row(0x004, "chg_pri", 63, 0, none, D("tskpri"), none, D("tskid")),
    row(0x006, "rot_rdq", 63, 0, none, D("tskpri"), none, none),
    row(0x008, "rel_wai", 63, 0, none, none, none, D("tskid")),
    row(0x00A, "ena_dsp", 63, 0, none, none, none, none),
    row(0x00C, "sus_tsk", 63, 1, none, none, none, D("tskid")),
    row(0x00E, "rsm_tsk", 63, 1, none, none, none, D("tskid")),
    row(0x010, "slp_tsk", 63, 1, none, none, none, none),
    row(0x012, "wup_tsk", 63, 1, none, none, none, D("tskid")),
    row(0x014, "set_flg", 63, 2, none, H("setptn"), none, D("flgid")),
    row(0x016, "wai_flg", 63, 2, H("wfmode"), H("waiptn"), none, D("flgid"), ercd, none, H("flgptn")),
    row(0x018, "sig_sem", 63, 3, none, none, none, D("semid")),
    row(0x01A, "wai_sem", 63, 3, none, none, none, D("semid")),
    row(0x01C, "snd_msg", 63, 4, none, H("pk_msg"), none, D("mbxid")),
    row(0x01E, "rcv_msg", 63, 4, none, none, none, D("mbxid"), ercd, none, H("pk_msg")),
    row(0x020, "unl_cpu", 63, 6, none, none, none, none),
    row(0x022, "dly_tsk", 63, 7, none, H("dlytim"), none, none),
    row(0x064, "tslp_tsk", 63, 1, none, none, H("tmout"), none),
    row(0x066, "twai_sem", 63, 3, none, none, H("tmout"), D("semid")),
    row(0x068, "twai_flg", 63, 2, H("wfmode"), H("waiptn"), H("tmout"), D("flgid"), ercd, none, H("flgptn")),
    row(0x06A, "trcv_msg", 63, 4, H("tmout"), none, none, D("mbxid"), ercd, none, H("pk_msg")),
    row(0x024, "ista_tsk", 62, 0, none, H("stacd"), none, D("tskid")),
    row(0x026, "ichg_pri", 62, 0, none, D("tskpri"), none, D("tskid")),
    row(0x028, "irot_rdq", 62, 0, none, D("tskpri"), none, none),
    row(0x02A, "irel_wai", 62, 0, none, none, none, D("tskid")),
    row(0x02C, "get_tid", 62, 0, none, none, none, none),
    row(0x02E, "isus_tsk", 62, 1, none, none, none, D("tskid")),
    row(0x030, "irsm_tsk", 62, 1, none, none, none, D("tskid")),
    row(0x032, "iwup_tsk", 62, 1, none, none, none, D("tskid")),
    row(0x034, "can_wup", 62, 1, none, none, none, D("tskid"), ercd, none, D("wupcnt")),
    row(0x036, "iset_flg", 62, 2, none, H("setptn"), none, D("flgid")),
    row(0x038, "clr_flg", 62, 2, none, H("clrptn"), none, D("flgid")),
    row(0x03A, "pol_flg", 62, 2, H("wfmode"), H("waiptn"), none, D("flgid"), ercd, none, H("flgptn")),
    row(0x03C, "isig_sem", 62, 3, none, none, none, D("semid")),
    row(0x03E, "preq_sem", 62, 3, none, none, none, D("semid")),
    row(0x040, "isnd_msg", 62, 4, none, H("pk_msg"), none, D("mbxid")),
    row(0x042, "prcv_msg", 62, 4, none, none, none, D("mbxid"), ercd, none, H("pk_msg")),
    row(0x044, "set_tim", 62, 7, none, none, none, H("pk_tim")),
    row(0x046, "get_tim", 62, 7, none, none, none, H("pk_tim")),
    row(0x048, "act_cyc", 62, 7, none, H("cycact"), none, D("cycno")),
    row(0x04A, "get_ver", 62, 8, none, none, none, H("pk_ver")),
    row(0x054, "ref_tsk", 62, 0, none, none, none, D("tskid")),
    row(0x056, "ref_flg", 62, 2, none, none, none, D("flgid")),
    row(0x058, "ref_sem", 62, 3, none, none, none, D("semid")),
    row(0x05A, "ref_mbx", 62, 4, none, none, none, D("mbxid")),
    row(0x05C, "ref_mpf", 62, 5, none, none, none, D("mplid")),
    row(0x05E, "ref_mpl", 62, 5, none, none, none, none),
    row(0x060, "ref_cyc", 62, 7, none, none, none, D("cycno")),
    row(0x062, "ref_alm", 62, 7, none, none, none, D("almno")),
    row(0x06C, "vbrk_tsk", 62, 1, none, none, none, D("tskid")),
    row(0x06E, "vrun_tsk", 62, 1, none, none, none, D("tskid")),
    row(0x101, "ret_int", 61, 6, none, none, none, none, none),
    row(0x101, "dis_dsp", 60, 0, none, none, none, none),
    row(0x101, "loc_cpu", 59, 6, none, none, none, none),
    row(0x101, "ext_tsk", 58, 0, none, none, none, none, none),
    row(0x01C, "snd_msg", 57, 4, H("pk_msg(R1)"), none, H("pk_msg(R3)"), D("mbxid")),
    row(0x050, "pget_blk", 57, 5, H("blksz"), none, none, none, ercd, H("p_blk(R1)"), none, H("p_blk(R3)")),
    row(0x052, "rel_blk", 57, 5, H("p_blk(R1)"), none, H("p_blk(R3)"), none),
    row(0x040, "isnd_msg", 56, 4, H("pk_msg(R1)"), none, H("pk_msg(R3)"), D("mbxid")),
    row(0x04C, "pget_blf", 56, 5, none, none, none, D("mplid"), ercd, H("p_blf(R1)"), none, H("p_blf(R3)")),
    row(0x04E, "rel_blf", 56, 5, H("p_blf(R1)"), none, H("p_blf(R3)"), D("mplid")),
    row(0x000, "vrst_msg", 55, 4, none, none, none, D("mbxid")),
    row(0x002, "vrst_blf", 55, 5, none, none, none, D("mplid")),
    row(0x004, "vrst_blk", 55, 5, none, none, none, none),
}};

// The codes are negative numbers in 16 bits: 0xFFAB is 65451 - 65536 = -85. Lookups compare the
// whole value, so a code sign-extended to 32 bits, such as 0xFFFFFFAB, finds no name.
constexpr std::array<ErrorCodeName, 6> kErrorNames{{
    {0x0000, "E_OK"},
    {0xFFC1, "E_OBJ"},
    {0xFFB7, "E_QOVR"},
    {0xFFAB, "E_TMOUT"},
    {0xFFAA, "E_RLWAI"},
    {0xFF01, "EV_NOSTK"},
}};

// Indexed by a row's category number, so the order is fixed by the table: get_ver has category 8
// and gets "System management". The extra last entry is for calls without a category.
constexpr std::array<const char*, kServiceCallCategories + 1> kCategoryLabels{
    "Task management",      "Task synchronization", "Event flags",      "Semahores",         "Mailboxes",
    "Memory management",    "Interrupt management", "Timer management", "System management", "Unknown",
};

// Held where no record can match: no row carries all ones.
constexpr std::uint32_t kNoWantedCode = 0xFFFFFFFF;

}  // namespace

std::span<const ServiceCallRecord, kServiceCallCount> serviceCallTable() { return kTable; }
std::span<const ErrorCodeName, 6> errorCodeNames() { return kErrorNames; }
std::span<const char* const, kServiceCallCategories + 1> serviceCallCategoryLabels() { return kCategoryLabels; }

// Returns null for a code outside the list, so callers must check before using the text.
const char* errorCodeName(std::uint32_t code) {
    for (const ErrorCodeName& e : kErrorNames) {
        if (e.code == code) return e.name;
    }
    return nullptr;
}

// The match is exact and case-sensitive; an unknown name gives an empty result, which keeps it
// apart from E_OK, whose code is 0.
std::optional<std::uint32_t> errorCodeByName(std::string_view name) {
    for (const ErrorCodeName& e : kErrorNames) {
        if (name == e.name) return e.code;
    }
    return std::nullopt;
}

std::vector<const char*> serviceCallNames() {
    std::vector<const char*> names;
    for (const ServiceCallRecord& r : kTable) {
        bool seen = false;
        // Compares the text, not the pointers, since snd_msg and isnd_msg each have two rows.
        // Names keep the table's order of first appearance. The quadratic search is harmless at
        // this table size.
        for (const char* n : names) seen = seen || std::strcmp(n, r.name) == 0;
        if (!seen) names.push_back(r.name);
    }
    return names;
}

// Returns a pointer into the constant table, or null when the vector is not a service call vector,
// the code is unknown, or R0 was needed but not captured.
const ServiceCallRecord* findServiceCall(const TracedCall& call, std::uint32_t kernelVersion) {
    std::uint32_t wanted = kNoWantedCode;
    switch (call.vector) {
        case 55: case 56: case 57: case 62: case 63:
            // On these vectors R0 carries the function code, so at least one register must have
            // been captured; otherwise the wanted code stays at the value no row has.
            if (call.capturedCount >= 1) wanted = call.r0;
            break;
        case 58: case 59: case 60: case 61:
            // These four vectors serve one call each, so the vector alone decides and no captured
            // register is needed: vector 60 gives dis_dsp.
            wanted = 0x101;
            break;
        default:
            break;
    }
    const bool split = kernelVersion >= kSplitVectorVersion;
    for (const ServiceCallRecord& r : kTable) {
        std::uint32_t vector = r.vector;
        // From kSplitVectorVersion on, the rows listed under 56 and 57 answer to 62 and 63
        // instead. pget_blk, code 0x050, is then found for a call on 63 and no longer on 57. For
        // snd_msg, code 0x01C, two rows then fit vector 63, and the earlier one, with pk_msg in
        // R2, wins.
        if (split && vector == 56) vector = 62;
        if (split && vector == 57) vector = 63;
        if (r.functionCode == wanted && vector == call.vector) return &r;
    }
    return nullptr;
}

std::uint32_t loadedKernelVersion() {
    const RtosLibrary& library = rtosLibrary();
    std::uint32_t version = 0;
    // bound() is tested first so that core() is not used on an unbound library. An unbound library
    // and a failed symbol lookup give the same kUnreadableVersion.
    if (!library.bound() || !library.core().LOAD_SymToVal(1, "kn_version", &version)) return kUnreadableVersion;
    return version;
}

// Looks up the version again on each call, so a newly loaded kernel is taken into account. Returns
// 1 with a copy of the row, or 0 with record left untouched.
int FindServiceCall(const TracedCall& call, ServiceCallRecord& record) {
    const ServiceCallRecord* found = findServiceCall(call, loadedKernelVersion());
    if (!found) return 0;
    record = *found;
    return 1;
}

}  // namespace qel::rtos
