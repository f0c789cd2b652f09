/* A first program for the simulated Dulo board.
 *
 * The target runs Dulo code, which no compiler here writes, so the program
 * is told twice: in C, in the block right below, and as the Dulo
 * instructions of each of those lines, at the end of this file. gcc
 * (examples/build_first_program.sh) puts the instructions into the
 * program and gives each group the number of the C line it stands for, so
 * the debugger shows the lines below, stops and steps on them, and shows the
 * globals with the types they are declared with.
 */

unsigned short counter;  /* how often the loop ran */
unsigned short table[8]; /* the last eight values of counter */
unsigned short total;    /* the sum of all values of counter */

#if 0 /* what the Dulo code does, line by line */
void add_to_table(void)
{
    table[counter & 7] = counter;
    total = total + counter;
}

void main(void)
{
    for (;;) {
        counter = counter + 1;
        add_to_table();
    }
}
#endif

/* The Dulo code of the lines above. Each ".loc 1 N" gives the instructions
 * after the next label the line number N; "#line N" does the same for the
 * first instruction of a function, where gcc itself puts a line. The bytes
 * are those the debugger's line assembler writes for the instructions in
 * the comments. The globals lie below 10000h (the build places them at
 * 000400h), so 16-bit addresses reach them. */
#define DULO_LINES_ON ".loc_mark_labels 1\n"
#define DULO_LINES_OFF ".loc_mark_labels 0\n"

#line 17
__attribute__((naked, used)) void add_to_table(void) { __asm__(DULO_LINES_ON
    "0: .byte 0xEC, 0x00\n"                  /* ENTER #0 */
    ".loc 1 19\n"
    "1: .byte 0xB1, 0xBB\n .word counter\n"  /* MOV.W counter,A0 */
    "   .byte 0x81, 0xBF, 0x07, 0x00\n"      /* AND.W #7,A0 */
    "   .byte 0x81, 0xA8\n"                  /* ADD.W A0,A0 */
    "   .byte 0xB9, 0xBB\n .word counter\n"  /* MOV.W counter,R0 */
    "   .byte 0xC5, 0x2B\n .word table\n"    /* MOV.W R0,table[A0] */
    ".loc 1 20\n"
    "2: .byte 0xC7, 0xE8\n .word total\n"    /* ADD.W R0,total */
    ".loc 1 21\n"
    "3: .byte 0xFC\n"                        /* EXITD */
    DULO_LINES_OFF
#line 22
); }

#line 23
__attribute__((naked, used)) void main(void) { __asm__(DULO_LINES_ON
    "0: .byte 0xEC, 0x00\n"                  /* ENTER #0 */
    ".loc 1 26\n"
    "1: .byte 0x87, 0xEE\n .word counter\n"  /* ADD.W #1,counter */
    "   .byte 0x01, 0x00\n"
    ".loc 1 27\n"
    "2: .byte 0xCF\n .word add_to_table-.\n" /* JSR.W add_to_table */
    ".loc 1 28\n"
    "3: .byte 0xCE\n .word 1b-.\n"           /* JMP.W 1b */
    DULO_LINES_OFF
#line 29
); }

/* Where the target starts after a reset: its reset vector at FFFFFCh holds
 * 018000h, the start-up code that sets the stack and calls main. It has no
 * line of its own. */
__asm__(".pushsection .startup, \"ax\"\n"
        "start:\n"
        "  .byte 0xD5, 0x2F, 0x00, 0xC0, 0x00\n" /* LDC #00C000H,ISP */
        "  .byte 0xD5, 0x2B, 0x00, 0x00, 0x00\n" /* LDC #0,FB */
        "1: .byte 0xCD\n"                       /* JSR.A main */
        "  .long main + 0xCE000000\n"           /* JMP.W 1b, its first byte */
        "  .word 1b-.\n"
        ".popsection\n"
        ".pushsection .vector, \"a\"\n"
        "  .long start\n"
        ".popsection\n");
