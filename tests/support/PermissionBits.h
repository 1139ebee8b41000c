#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

// Makes the calling thread obey files' permission bits while the object lives, also when
// the tests run as root, whom the kernel lets read and write a file of mode 000: the
// thread's effective capabilities lose CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, and get
// them back when the object goes. Capabilities belong to each thread, so other threads
// keep theirs. For any other user there is nothing to drop.
class PermissionBits
{
public:
    PermissionBits()
    {
        m_saved = capget(m_state);
        if (!m_saved)
            return;
        __user_cap_data_struct dropped[2] = {m_state[0], m_state[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        capset(dropped);
    }
    ~PermissionBits()
    {
        if (m_saved)
            capset(m_state);
    }
    PermissionBits(const PermissionBits &) = delete;
    PermissionBits &operator=(const PermissionBits &) = delete;

private:
    static bool capget(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool capset(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_state[2] = {};
    bool m_saved = false;
};

} // namespace TestSupport
