// Resource IDs of the Win32 window, shared by its resource script and its code.
#define IDI_BRASVEL 1
#define IDB_BANNER 2
