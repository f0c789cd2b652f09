/* The motor: a PID loop and the state machine that drives it. */
#include "firmware.h"

pid_state_t motor_pid = { GAIN_P, GAIN_I, GAIN_D, 0, 0, 0 };
static u16 fault_count;

s32 pid_update(pid_state_t *pid, s32 setpoint, s32 measured)
{
    s32 error = setpoint - measured;
    /* Taken before previous is overwritten below; after that the difference would be zero on every
       call. */
    s32 derivative = error - pid->previous;
    /* The sum is held within -10000 to 10000 before it is used, so a lasting error cannot grow it
       without end: 9990 plus an error of 50 gives 10040 and is cut to 10000. */
    pid->integral += error;
    if (pid->integral > 10000)
        pid->integral = 10000;
    if (pid->integral < -10000)
        pid->integral = -10000;
    pid->previous = error;
    return pid->kp * error + pid->ki * pid->integral + pid->kd * derivative;
}

static motor_state_t on_idle(motor_state_t current, event_t event)
{
    return event == EV_GO ? MOTOR_START : current;
}

static motor_state_t on_start(motor_state_t current, event_t event)
{
    (void)current;
    return event == EV_STOP ? MOTOR_IDLE : MOTOR_RUN;
}

static motor_state_t on_run(motor_state_t current, event_t event)
{
    if (event == EV_STOP)
        return MOTOR_BRAKE;
    return current;
}

static motor_state_t on_brake(motor_state_t current, event_t event)
{
    (void)event;
    (void)current;
    return MOTOR_IDLE;
}

static motor_state_t on_fault(motor_state_t current, event_t event)
{
    /* Counted before the test, so from zero three EV_GO calls keep the state and the fourth
       returns MOTOR_IDLE. */
    fault_count++;
    return event == EV_GO && fault_count > 3 ? MOTOR_IDLE : current;
}

static const struct transition transitions[] = {
    { MOTOR_IDLE, EV_GO, on_idle },
    { MOTOR_START, EV_TICK, on_start },
    { MOTOR_START, EV_STOP, on_start },
    { MOTOR_RUN, EV_STOP, on_run },
    { MOTOR_BRAKE, EV_TICK, on_brake },
    { MOTOR_FAULT, EV_GO, on_fault },
};

motor_state_t motor_step(motor_state_t current, event_t event)
{
    unsigned int i;
    /* Tested ahead of the table, so an error leads to MOTOR_FAULT from each state without a row
       for it. */
    if (event == EV_ERROR)
        return MOTOR_FAULT;
    for (i = 0; i < sizeof transitions / sizeof transitions[0]; i++) {
        /* A pair with no row, such as MOTOR_RUN with EV_GO, falls through and keeps the current
           state. */
        if (transitions[i].from == current && transitions[i].on == event)
            return transitions[i].handler(current, event);
    }
    return current;
}

/* A fault is also recovered from directly, not only through the table. */
motor_state_t motor_recover(event_t event)
{
    return on_fault(MOTOR_FAULT, event);
}
