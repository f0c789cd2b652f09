/* Helpers every unit uses, and the two memory functions gcc may call. */
#include "firmware.h"

static int limit_table[3] = { -1000, 0, 1000 };

/* The board's flash, sector by sector, and its erase errors. */
static u8 flash_image[64];
volatile u32 flash_errors;

/* Constants gcc keeps only as their values once it optimises. */
static const char sep = '/';
static const signed char bias = -3;
static const u16 magic = 0xBEEF;
static const long long big = 0x123456789aLL;
static const double half = 0.5;

int scale_value(int raw)
{
    int scaled = raw * 4 - 512;
    if (scaled < limit_table[0])
        scaled = limit_table[0];
    if (scaled > limit_table[2])
        scaled = limit_table[2];
    return scaled;
}

u16 checksum16(const u8 *bytes, u32 length)
{
    u32 sum = 0;
    u32 i;
    for (i = 0; i < length; i++)
        sum = (sum << 1 | sum >> 15) + bytes[i];
    return (u16)(sum & 0xffffu);
}

void *memset(void *dst, int value, unsigned int n)
{
    u8 *d = dst;
    while (n--)
        *d++ = (u8)value;
    return dst;
}

void *memcpy(void *dst, const void *src, unsigned int n)
{
    u8 *d = dst;
    const u8 *s = src;
    while (n--)
        *d++ = *s++;
    return dst;
}

int path_depth(const char *path)
{
    const int step = 2;
    int depth = 0;
    for (; *path; path++)
        if (*path == sep)
            depth += step;
    return depth + bias + (int)(magic & 1) + (int)(big & 3) + (int)(half * 4);
}

/* A sector that cannot be erased stops the board: the rare path, which gcc
   moves out of the erase's own code at -O2. */
int flash_erase(int sector)
{
    int i, erased = 0;
    if (__builtin_expect(sector < 0 || sector >= 4, 0)) {
        flash_errors += (u32)sector;
        __builtin_trap();
    }
    for (i = 0; i < 16; i++) {
        flash_image[sector * 16 + i] = 0xff;
        erased++;
    }
    return erased;
}
