VERSION 5.00
Begin VB.UserControl ucBalance 
   ClientHeight    =   495
   ClientLeft      =   0
   ClientTop       =   0
   ClientWidth     =   2400
   PropertyPages   =   "ucBalance.ctx":0000
   ScaleHeight     =   495
   ScaleWidth      =   2400
   Begin VB.Label lblValue 
      Alignment       =   1  'Right Justify
      Caption         =   "0.00"
      Height          =   255
      Left            =   0
      TabIndex        =   0
      Top             =   120
      Width           =   2295
   End
End
Attribute VB_Name = "ucBalance"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_PredeclaredId = False
Attribute VB_Exposed = False
Option Explicit

' The balance this control shows.
Private m_Balance As Currency

Public Property Get Balance() As Currency
Attribute Balance.VB_Description = "The balance shown."
    Balance = m_Balance
End Property

Public Property Let Balance(ByVal Value As Currency)
    m_Balance = Value
    lblValue.Caption = Format$(Value, "0.00")
    PropertyChanged "Balance"
End Property

Private Sub UserControl_ReadProperties(PropBag As PropertyBag)
    m_Balance = PropBag.ReadProperty("Balance", 0)
End Sub

Private Sub UserControl_WriteProperties(PropBag As PropertyBag)
    PropBag.WriteProperty "Balance", m_Balance, 0
End Sub
