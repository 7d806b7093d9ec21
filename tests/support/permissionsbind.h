#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tev::test {

// While it lives, file permissions bind the calling thread even when the tests run as the
// superuser: the capabilities that override them are taken out of the thread's effective set,
// and put back when it ends. bound() says whether permissions bind now.
class PermissionsBind
{
public:
    PermissionsBind()
    {
        if (::geteuid() != 0) {
            m_bound = true;
            return;
        }
        if (!get(m_saved))
            return;
        Caps reduced = m_saved;
        reduced.data[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_changed = set(reduced);
        m_bound = m_changed;
    }
    ~PermissionsBind()
    {
        if (m_changed)
            set(m_saved);
    }
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;

    bool bound() const { return m_bound; }

private:
    struct Caps
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    };
    static bool get(Caps &caps) { return ::syscall(SYS_capget, &caps.header, caps.data) == 0; }
    static bool set(Caps &caps) { return ::syscall(SYS_capset, &caps.header, caps.data) == 0; }

    Caps m_saved;
    bool m_changed = false;
    bool m_bound = false;
};

} // namespace tev::test
