/* The serial link: packets with a checksum, in a chain of received ones. */
#include "firmware.h"

packet_t rx_packet;
static packet_t spare_packet;
packet_t *packet_chain = &rx_packet;

int comms_receive(packet_t *packet, const u8 *bytes, u8 length)
{
    u8 i;
    if (length < 2 || length > PACKET_PAYLOAD + 2)
        return -1;
    packet->kind = bytes[0];
    packet->length = (u8)(length - 2);
    for (i = 0; i < packet->length; i++)
        packet->payload.raw[i] = bytes[2 + i];
    packet->checksum = checksum16(packet->payload.raw, packet->length);
    packet->next = &spare_packet;
    return packet->kind == 'C' ? packet->payload.command.speed : 0;
}
