/* The main loop: ticks, samples, runs the state machine. */
#include "firmware.h"

volatile u32 tick_count;
motor_state_t motor_state = MOTOR_IDLE;
channel_t channels[CHANNEL_COUNT];
event_t pending_events;
static u32 loop_rounds;
const char firmware_name[] = "motor-fw";

static event_t next_event(u32 round)
{
    /* The order of the tests settles ties: round 6 passes the first two and gives EV_ERROR, and
       round 9 passes the last two and gives EV_GO. */
    if (round % 7 == 6)
        return EV_ERROR;
    if (round % 3 == 0)
        return EV_GO;
    if (round % 5 == 4)
        return EV_STOP;
    return EV_TICK;
}

static void sample_all(void)
{
    u8 i;
    for (i = 0; i < CHANNEL_COUNT; i++) {
        reading_t value = sensor_read(i);
        ring_push(&sample_ring, value);
    }
}

int main(void)
{
    reading_t value;
    sensor_init();
    for (;;) {
        event_t event = next_event(loop_rounds);
        pending_events = (event_t)(pending_events | event);
        sample_all();
        /* Empties the ring before the next round samples again, since ring_push refuses a reading
           when the ring is full. */
        while (ring_pop(&sample_ring, &value))
            motor_pid.output = pid_update(&motor_pid, scale_value(value), (s32)tick_count);
        motor_state = motor_step(motor_state, event);
        tick_count++;
        loop_rounds++;
        /* Rounds run from 0 to 1000, then start again at 0. */
        if (loop_rounds > 1000u)
            loop_rounds = 0;
    }
    return 0;
}
