/* A small motor-controller firmware: the shared header of its six units. */
#ifndef FIRMWARE_H
#define FIRMWARE_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
typedef signed short s16;
typedef int s32;

/* A typedef chain: a reading is a sample is a u16. */
typedef u16 sample_t;
typedef sample_t reading_t;

#define CHANNEL_COUNT 4
#define RING_SIZE 16
#define PACKET_PAYLOAD 8

typedef enum { MOTOR_IDLE, MOTOR_START, MOTOR_RUN, MOTOR_BRAKE, MOTOR_FAULT } motor_state_t;
typedef enum { EV_NONE = 0, EV_GO = 1, EV_STOP = 2, EV_ERROR = 4, EV_TICK = 8 } event_t;
enum gain_kind { GAIN_P = 10, GAIN_I = -3, GAIN_D = 7 };

/* Hardware-style status word: bit-fields over a 32-bit register. */
typedef struct {
    /* The widths add up to 32 (1+1+3+5+6+16), so a widened field must take its bits from reserved
       to keep overlaying word. */
    u32 enabled : 1;
    u32 overrun : 1;
    u32 mode : 3;
    u32 gain : 5;
    s32 offset : 6;
    u32 reserved : 16;
} channel_flags_t;

/* Bit order is the compiler's choice: where fields fill from the lowest bit, word 0x25 reads as
   enabled 1, mode 1 and gain 1. */
typedef union {
    u32 word;
    channel_flags_t bits;
    u8 bytes[4];
} channel_status_t;

typedef struct {
    s16 min;
    s16 max;
} limits_t;

typedef struct {
    u8 id;
    reading_t last;
    channel_status_t status;
    limits_t limits;
    struct {
        u32 samples;
        u16 errors;
    } stats;
} channel_t;

typedef struct {
    reading_t data[RING_SIZE];
    u8 head;
    u8 tail;
    u8 count;
} ring_t;

typedef struct pid_state {
    s32 kp, ki, kd;
    s32 integral;
    s32 previous;
    s32 output;
} pid_state_t;

typedef struct packet {
    u8 kind;
    u8 length;
    /* comms_receive fills raw and reads speed through command, so the target's byte order counts:
       on a little-endian one, payload bytes 00 00 2C 01 give 300. */
    union {
        u8 raw[PACKET_PAYLOAD];
        struct {
            u16 target;
            s16 speed;
        } command;
        u32 words[PACKET_PAYLOAD / 4];
    } payload;
    u16 checksum;
    struct packet *next;
} packet_t;

/* motor_step has this signature and fits a transition; motor_recover, which takes the event alone,
   does not. */
typedef motor_state_t (*state_handler_t)(motor_state_t current, event_t event);

struct transition {
    motor_state_t from;
    event_t on;
    state_handler_t handler;
};

/* main.c */
extern volatile u32 tick_count;
extern motor_state_t motor_state;
extern channel_t channels[CHANNEL_COUNT];

/* motor.c */
extern pid_state_t motor_pid;
s32 pid_update(pid_state_t *pid, s32 setpoint, s32 measured);
motor_state_t motor_step(motor_state_t current, event_t event);
motor_state_t motor_recover(event_t event);

/* ring.c */
extern ring_t sample_ring;
int ring_push(ring_t *ring, reading_t value);
int ring_pop(ring_t *ring, reading_t *value);

/* sensor.c */
void sensor_init(void);
reading_t sensor_read(u8 index);

/* comms.c */
extern packet_t rx_packet;
/* Returns -1 and leaves the packet untouched when length is outside 2 to 10, the command's speed
   for kind 'C', and 0 for other kinds. */
int comms_receive(packet_t *packet, const u8 *bytes, u8 length);

/* util.c */
int scale_value(int raw);
u16 checksum16(const u8 *bytes, u32 length);
int path_depth(const char *path);
int flash_erase(int sector);
/* Compilers may emit calls to memset and memcpy for plain struct clears and copies, even where no
   source line names them. */
void *memset(void *dst, int value, unsigned int n);
void *memcpy(void *dst, const void *src, unsigned int n);

#endif
