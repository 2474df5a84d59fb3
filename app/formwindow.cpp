/*
 * Gives each Control the name it has in the layout. Image1 breaks out of the switch to the final
 * return, so the function returns a name on every path, including a value outside the enumeration,
 * which also yields "Image1".
 */
#include "app/formwindow.h"

namespace brasvel::app
{

std::string_view NameOf(Control control)
{
    switch (control) {
    case Control::m_inputEdit:
        return "m_inputEdit";
    case Control::SpinEdit1:
        return "SpinEdit1";
    case Control::SpinEdit2:
        return "SpinEdit2";
    case Control::m_hello:
        return "m_hello";
    case Control::m_desc:
        return "m_desc";
    case Control::RichEdit1:
        return "RichEdit1";
    case Control::RadioButton4:
        return "RadioButton4";
    case Control::RadioButton5:
        return "RadioButton5";
    case Control::m_sta:
        return "m_sta";
    case Control::m_end:
        return "m_end";
    case Control::m_repEdit:
        return "m_repEdit";
    case Control::m_repEdit1:
        return "m_repEdit1";
    case Control::m_repEdit2:
        return "m_repEdit2";
    case Control::m_repRich:
        return "m_repRich";
    case Control::Image1:
        break;
    }
    return "Image1";
}

} // namespace brasvel::app
