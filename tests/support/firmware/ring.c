/* A ring buffer of readings between the sensors and the motor loop. */
#include "firmware.h"

ring_t sample_ring;

static u8 advance(u8 index)
{
    return (u8)((index + 1) % RING_SIZE);
}

int ring_push(ring_t *ring, reading_t value)
{
    if (ring->count == RING_SIZE)
        return 0;
    ring->data[ring->head] = value;
    ring->head = advance(ring->head);
    ring->count++;
    return 1;
}

int ring_pop(ring_t *ring, reading_t *value)
{
    if (ring->count == 0)
        return 0;
    *value = ring->data[ring->tail];
    ring->tail = advance(ring->tail);
    ring->count--;
    return 1;
}
