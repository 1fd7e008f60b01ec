VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Begin VB.Form frmMain 
   Caption         =   "Ledger - Balance"
   ClientHeight    =   3195
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4680
   LinkTopic       =   "Form1"
   ScaleHeight     =   3195
   ScaleWidth      =   4680
   StartUpPosition =   3  'Windows Default
   Begin VB.Frame fraTotals 
      Caption         =   "Balance"
      Height          =   1215
      Left            =   120
      TabIndex        =   1
      Top             =   120
      Width           =   4455
      Begin VB.Label lblBalance 
         Caption         =   "0.00"
         BeginProperty Font 
            Name            =   "Tahoma"
            Size            =   9.75
            Charset         =   0
            Weight          =   700
         EndProperty
         Height          =   255
         Left            =   120
         TabIndex        =   2
         Top             =   360
         Width           =   2175
      End
   End
   Begin VB.CommandButton cmdPost 
      Caption         =   "&Post"
      Height          =   375
      Left            =   3360
      TabIndex        =   0
      Top             =   2640
      Width           =   1215
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

' The account shown in this window.
Private WithEvents m_Account As CAccount
Attribute m_Account.VB_VarHelpID = -1

Private Sub Form_Load()
    Set m_Account = New CAccount
    m_Account.Owner = "Zoë Müller"
    ShowBalance
End Sub

Private Sub cmdPost_Click()
    ' Post a fixed amount and show the new balance
    m_Account.Post 12.5, "Café"
    ShowBalance
End Sub

Private Sub ShowBalance()
    lblBalance.Caption = FormatMoney(m_Account.Balance)
End Sub

Private Sub m_Account_BalanceChanged(ByVal OldBalance As Currency)
    Debug.Print "Balance was "; OldBalance
End Sub
