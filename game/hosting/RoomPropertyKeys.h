#pragma once
// The custom properties every room the game creates carries. "v" and "t" are shown in the
// lobby's room list; the others are read only inside the room.

class RoomPropertyKeys {
  public:
    static constexpr const char* VersionKey = "v";   // string: the host's game version
    static constexpr const char* TagsKey = "t";      // int: the server tags, one digit each
    static constexpr const char* PvpKey = "p";       // bool: players can hurt each other
    static constexpr const char* CommandsKey = "c";  // bool: chat commands for the host
    static constexpr const char* CreativeKey = "g";  // bool: creative mode for everyone
};
