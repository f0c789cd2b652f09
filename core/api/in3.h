// The monitor protocol: the text and binary frame primitives, one function per
// monitor command, and the blocks the commands keep up to date.
//
// Command functions return the reply's state character: '0' success, '{' no
// usable reply, '|' the monitor refused a binary exchange, any other character
// a monitor state already turned into the current error number. A final mode
// argument '1' reads a setting; any other value writes it. Output arguments
// are filled on '0' only; a null output pointer is allowed and ignored.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {

// --- text frames ---
QEL_EXPORT void in3_send_command(std::uint16_t code);
QEL_EXPORT void in3_send_byte(char c);
QEL_EXPORT void in3_send_hex(std::uint32_t value, std::int32_t digits);
QEL_EXPORT std::int32_t in3_send_action();
QEL_EXPORT char in3_receive_state();
QEL_EXPORT char in3_receive_byte();
QEL_EXPORT std::uint32_t in3_receive_hex(std::int32_t digits);
QEL_EXPORT std::uint32_t in3_wait_msec(std::uint32_t milliseconds);

// --- binary frames (results: link state 1 ready, 0 failed, -1 interrupted) ---
QEL_EXPORT std::int32_t in3_send_bin_init();
QEL_EXPORT std::int32_t in3_receive_bin_init();
QEL_EXPORT std::int32_t in3_send_bin_action();
QEL_EXPORT std::int32_t in3_send_bin_char(char c, std::uint32_t* sum);
QEL_EXPORT std::int32_t in3_send_bin_byte(std::uint8_t byte, std::uint32_t* sum);
QEL_EXPORT std::int32_t in3_send_bin_checksum(std::uint32_t sum, std::int32_t digits);
QEL_EXPORT std::int32_t in3_put_hex_data(std::uint32_t address, std::uint32_t count,
                                         const std::uint8_t* data);
QEL_EXPORT char in3_receive_bin_state();
QEL_EXPORT std::uint8_t in3_receive_bin_byte(std::uint32_t* sum);
QEL_EXPORT void in3_receive_bin_checksum(std::uint32_t sum, std::int32_t digits);
QEL_EXPORT std::int32_t in3_receive_bin_end();

// --- run control ---
QEL_EXPORT char in3_GO(std::uint32_t start);
QEL_EXPORT char in3_GPB(std::uint32_t start, std::uint32_t stopAt);
QEL_EXPORT char in3_GB(std::uint32_t start);
QEL_EXPORT char in3_STEP(std::int32_t count);
// Run state 259 stopped, 260 running.
QEL_EXPORT char in3_PROG_L(std::int32_t* runState);
// `status` receives the four status digits a to d.
QEL_EXPORT char in3_PROG_H(std::int32_t* runState, std::int32_t* status, std::uint32_t* pc);
QEL_EXPORT char in3_STOP_L(std::int32_t* cause, std::uint32_t* pc, std::int32_t* runState);
// `status` receives the nine status digits of the stop reply.
QEL_EXPORT char in3_STOP_H(std::int32_t* status, std::uint32_t* pc, std::int32_t* runState);
QEL_EXPORT char in3_REST();
QEL_EXPORT char in3_CLR();
QEL_EXPORT char in3_MAPC();

// --- breakpoints ---
QEL_EXPORT char in3_PB(char operation, std::uint32_t address);
QEL_EXPORT char in3_PBCL();
QEL_EXPORT char in3_BM_L(std::int32_t* mode, char rw);
QEL_EXPORT char in3_BM_H(std::int32_t* mode, std::int32_t* value, char rw);
QEL_EXPORT char in3_HB(std::uint32_t* address, std::int32_t* a, std::int32_t* b, char* c1,
                       char* c2, std::int32_t* d, char rw);

// --- memory ---
// `destination` holds count bytes (access '0') or 2 * count bytes (access '1').
QEL_EXPORT char in3_DUMP(std::uint32_t address, char access, std::int32_t count,
                         std::uint8_t* destination);
QEL_EXPORT char in3_FILL(std::uint32_t address, std::int32_t count, char access,
                         std::uint32_t value);
QEL_EXPORT char in3_MOVE(std::uint32_t source, std::uint32_t destination, std::int32_t count);
// Modes 256 begin, 257 record, 258 end, 265 reset packing, 266 packed
// records, 267 finish packed.
QEL_EXPORT char in3_DWNH(std::uint32_t address, std::int32_t count, const std::uint8_t* data,
                         std::int32_t mode);
// Modes 256 begin, 257 record, 258 end.
QEL_EXPORT char in3_MONP(std::uint32_t address, std::int32_t count, const std::uint8_t* data,
                         std::int32_t mode);
// Adds 263 open the frame and 264 flush early (`flushed` set to 1 or 0).
QEL_EXPORT char in3_MONP_burst(std::uint32_t address, std::int32_t count,
                               const std::uint8_t* data, std::int32_t mode,
                               std::int32_t* flushed);
QEL_EXPORT char in3_cmd_1F(std::uint32_t* address, char rw);
// Arrays of four areas; a write sends `areas` of them (at most four).
QEL_EXPORT char in3_cmd_15(std::int32_t* monitorBank, char* mode, std::int32_t* values,
                           char* attributes, std::int32_t areas, char rw);
QEL_EXPORT char in3_cmd_F1(char* sizeCode);

// --- registers, MCU and monitor ---
// Write: register `number` with `value` in `digits` digits. Read: `count`
// values, value i with readDigits[i] digits; nothing is sent while the
// register copy is valid.
QEL_EXPORT char in3_XREG(char rw, std::int32_t number, std::uint32_t value, std::int32_t digits,
                         std::uint32_t* values, const std::int32_t* readDigits,
                         std::int32_t count);
QEL_EXPORT char in3_CONF();
QEL_EXPORT char in3_BAUD(char a, char b);
// `description` is the 72-word MCU description record.
QEL_EXPORT char in3_MCU(std::int32_t* description, char rw);
// Returns a zero character with 16004 when no link is open.
QEL_EXPORT char in3_SELF(std::int32_t* result);
// `words`: nine h6 words, the 16-bit value, the character field, the last h6.
QEL_EXPORT char in3_DBG(std::uint32_t* words, std::uint32_t* value16, char* character,
                        std::uint32_t* last, char rw);
QEL_EXPORT char in3_IPAD(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port,
                         std::uint32_t* fourth, char rw);
QEL_EXPORT char in3_STAT(char* status);
QEL_EXPORT char in3_cmd_18(char* mode, std::uint32_t* address, char rw);
QEL_EXPORT char in3_CLK(char* a, char* b, char rw);
QEL_EXPORT char in3_RCLK(char* selection, char rw);
// `bits` receives five words, each 0 or 1.
QEL_EXPORT char in3_MSTS(std::int32_t* bits);
QEL_EXPORT char in3_MAP(char area, char attribute);
QEL_EXPORT char in3_MAPD(char area, char* attribute);

// --- protection ---
QEL_EXPORT char in3_PROT(char attribute, char c, std::uint32_t start, std::uint32_t end);
QEL_EXPORT char in3_PRTD(std::uint32_t address, std::uint32_t* end, char* attribute);
QEL_EXPORT char in3_PRTB(std::int32_t* base, char rw);

// --- events and state transitions ---
// `table` is one of the event tables (base index, six entries of 13 words).
QEL_EXPORT char in3_EV(std::int32_t index, std::int32_t* table, char rw);
QEL_EXPORT char in3_PID(char selector, std::uint32_t* address, std::int32_t* a, std::int32_t* b,
                        char* c1, char* c2, char rw);
QEL_EXPORT char in3_EPID(char selector, char* c, std::int32_t* value, char rw);
QEL_EXPORT char in3_EBLC(char* c, std::int32_t* value, char rw);
QEL_EXPORT char in3_RPLC(char* c, std::int32_t* value, char rw);
// Six characters and six values; '6' marks an unused entry.
QEL_EXPORT char in3_EBLP(char* characters, std::int32_t* values, char rw);
QEL_EXPORT char in3_RPLP(char* characters, std::int32_t* values, char rw);
QEL_EXPORT char in3_EBSI();
QEL_EXPORT char in3_RPSI();
// `table`: 38 words (mode, value, then three states of four {used, character, count}).
QEL_EXPORT char in3_EBSC(std::int32_t* table, char rw);
QEL_EXPORT char in3_RPSC(std::int32_t* table, char rw);

// --- trace ---
QEL_EXPORT char in3_RM(char* a, char* b, std::int32_t* c, std::int32_t* d, char rw);
QEL_EXPORT char in3_RWC2(char* a, char* b, char* e, std::int32_t* f, std::int32_t* g, char rw);
QEL_EXPORT char in3_RCY(std::int32_t* first, std::int32_t* last);
QEL_EXPORT char in3_RST();
QEL_EXPORT char in3_RRS();
QEL_EXPORT char in3_RCL();
// One bus cycle read by in3_RD. Fields the monitor leaves out (kind "A" sends
// address, data and status only) are 0.
struct in3_trace_cycle {
    std::uint32_t address;  // 24 bits
    std::uint16_t data;
    std::uint16_t status;
    std::uint8_t extra1;
    std::uint64_t time;     // 40 bits
    std::uint8_t extra2;
};
// `count` cycles from cycle `first` into `cycles`, which holds `capacity`
// records; a count above 128 or above `capacity` fails with 16231 before
// anything is sent.
QEL_EXPORT char in3_RD(std::int32_t first, std::int32_t count, in3_trace_cycle* cycles,
                       std::int32_t capacity);

// --- coverage ---
QEL_EXPORT char in3_CVA(std::uint32_t start, std::uint32_t end, std::int32_t* count);
QEL_EXPORT char in3_CVM(char* c, std::int32_t* value, char rw);
// `destination` holds bits / 8 bytes.
QEL_EXPORT char in3_CVDO(std::uint32_t address, std::int32_t bits, std::uint8_t* destination);
// The coded reply as it travels, at most `capacity` bytes; their number, or
// -1 on failure (16231 when the reply needs more than `capacity`).
QEL_EXPORT std::int32_t in3_CVDO_raw(std::uint32_t address, std::int32_t bits,
                                     std::uint8_t* destination, std::int32_t capacity);
QEL_EXPORT char in3_CVDI(std::uint32_t address, std::int32_t length, const std::uint8_t* data);
QEL_EXPORT char in3_CVDI_raw(std::uint32_t address, std::int32_t length,
                             const std::uint8_t* data);
QEL_EXPORT char in3_CVCL();

// --- performance measurement ---
QEL_EXPORT char in3_PM(char* m, char* c, char rw);
QEL_EXPORT char in3_PEV(char selector, char* a, char* b, char* c, char* d, char rw);
QEL_EXPORT char in3_PSQI();
QEL_EXPORT char in3_PA(char selector, std::int32_t* count);
QEL_EXPORT char in3_PD(char selector, std::int32_t first, std::int32_t count, double* values);
QEL_EXPORT char in3_MD(double* value);
// `values` receives three values.
QEL_EXPORT char in3_MPD(char selector, double* values, std::uint32_t* count);
QEL_EXPORT char in3_MPCL(char selector);

// --- real-time RAM monitor ---
QEL_EXPORT char in3_RRMB(std::uint32_t* base, char rw);
QEL_EXPORT char in3_RRMO(std::int32_t* offset, std::int32_t* length, char rw);
QEL_EXPORT char in3_RRMI();
// `data` and `attributes` each hold `capacity` bytes; a remembered length
// above it fails with 16231.
QEL_EXPORT char in3_RRMD(std::uint8_t* data, std::uint8_t* attributes, std::int32_t capacity);

// --- commands the monitor does not have: print a notice, return 0 ---
QEL_EXPORT char in3_OHD();
QEL_EXPORT char in3_OHTC();
QEL_EXPORT char in3_RWC();
QEL_EXPORT char in3_RSR();

// Event tables after connecting: 1, or 0 when an entry could not be read.
QEL_EXPORT std::int32_t in3_init();

// --- blocks ---
// MonitorState: fourteen words.
QEL_EXPORT extern std::int32_t* Info;
QEL_EXPORT std::int32_t* IN3_Get_Info();
// MonitorConfig: thirty-one words.
QEL_EXPORT extern std::int32_t* Conf;
QEL_EXPORT std::int32_t* IN3_Get_Conf_Info();
// Event tables: a base index and six entries of thirteen words each.
QEL_EXPORT extern std::int32_t* Event_RP;
QEL_EXPORT extern std::int32_t* Event_SRP;
QEL_EXPORT extern std::int32_t* Event_HB;
QEL_EXPORT extern std::int32_t* Event_SHB;
QEL_EXPORT std::int32_t* IN3_Get_Event_RP();
QEL_EXPORT std::int32_t* IN3_Get_Event_SRP();
QEL_EXPORT std::int32_t* IN3_Get_Event_HB();
QEL_EXPORT std::int32_t* IN3_Get_Event_SHB();
}
