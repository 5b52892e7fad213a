// Anchors the game library so it links while its folders are still filling up.
namespace game { int LibraryAnchor = 0; }
