/* The sensor channels: limits, status bits and statistics per channel. */
#include "firmware.h"

static const limits_t default_limits[CHANNEL_COUNT] = {
    { -100, 100 }, { -200, 200 }, { 0, 1000 }, { -5, 5 },
};
static reading_t simulated = 17;

static reading_t clip(const channel_t *channel, s32 raw)
{
    if (raw < channel->limits.min)
        return (reading_t)channel->limits.min;
    if (raw > channel->limits.max)
        return (reading_t)channel->limits.max;
    return (reading_t)raw;
}

void sensor_init(void)
{
    u8 i;
    /* Clears the statistics and last readings too, so it has to come before the fields are set. */
    memset(channels, 0, sizeof channels);
    for (i = 0; i < CHANNEL_COUNT; i++) {
        channel_t *channel = &channels[i];
        channel->id = i;
        channel->limits = default_limits[i];
        channel->status.bits.enabled = 1;
        channel->status.bits.mode = i & 7;
        channel->status.bits.gain = (u32)(3 * i + 1);
        channel->status.bits.offset = -(s32)i;
    }
}

reading_t sensor_read(u8 index)
{
    channel_t *channel = &channels[index % CHANNEL_COUNT];
    /* One value feeds all channels and moves on even when the channel is disabled. From 17 the
       first read makes 17 * 13 + 7 = 228. */
    simulated = (reading_t)(simulated * 13u + 7u);
    if (!channel->status.bits.enabled) {
        channel->stats.errors++;
        return 0;
    }
    /* The remainder is shifted to -256 to 255 before clipping: 228 gives -28, which channel 0
       keeps as it lies within -100 to 100. */
    channel->last = clip(channel, (s32)(simulated % 512u) - 256);
    channel->stats.samples++;
    return channel->last;
}
