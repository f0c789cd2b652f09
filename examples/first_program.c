/* A first program for the simulated Dulo board, built with
 * gcc -m32 -gdwarf-2 (see scripts/run --desktop): its ELF/DWARF 2 debugging
 * information describes the globals, and the Dulo code the target runs is
 * kept in arrays of its own, placed by the linker. */

struct point {
    int x;
    short y;
    unsigned char tag;
};

struct point origin = {-7, 300, 200};
int table[4] = {1, -2, 30000, -40000};
int *cursor = &table[2];
unsigned short wide = 65000;

/* Dulo code at 018000h: NOP; NOP; JMP.A 018000h. */
__attribute__((section(".dulo"), used)) const unsigned char spin[] = {0xDE, 0xDE, 0xCC, 0x00, 0x80, 0x01};

/* The reset vector at FFFFFCh: the address the target starts from after a
 * reset (three bytes, low byte first), here the Dulo code above. */
__attribute__((section(".vector"), used)) const unsigned char reset_vector[4] = {0x00, 0x80, 0x01, 0x00};

int main(void) { return table[0]; }
